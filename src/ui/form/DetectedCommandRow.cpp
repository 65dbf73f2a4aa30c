/*
 * Draws and sizes one detected command as a clickable row. The constructor sets the cursor, focus,
 * hover tracking and accessible text from the command's reliability, source and note. sizeHint and
 * minimumSizeHint measure the same pieces that paintEvent lays out. paintEvent fills the
 * background according to the row's state, then fills the first line from the right edge: the
 * check when selected, then the source, then the command in whatever room is left. The note, when
 * present, goes on a second line. setSelected repaints only when the state actually changes.
 */
#include "ui/form/DetectedCommandRow.h"

#include "ui/form/ReliabilityLook.h"
#include "ui/style/FocusRing.h"
#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace {

constexpr int gap = 6;
constexpr int lineSpacing = 1;
constexpr int checkSide = 12;

} // namespace

DetectedCommandRow::DetectedCommandRow(DetectedCommand command, QWidget* parent)
    : QAbstractButton(parent)
    , m_command(std::move(command))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Without hover tracking the widget gets no repaint on enter and leave, so the underMouse()
    // highlight in paintEvent would lag behind the pointer.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const QString reliability = ReliabilityLook::text(m_command.reliability);
    setToolTip(reliability + QStringLiteral(". Clic per usare questo comando."));
    setAccessibleName(m_command.command);
    QString description = reliability + QStringLiteral(", ") + m_command.source;
    if (m_command.note)
        description += QStringLiteral(". ") + *m_command.note;
    setAccessibleDescription(description);
}

void DetectedCommandRow::setSelected(bool selected)
{
    // An unchanged state returns early, so DetectedCommandsView can mark every row on each edit
    // without repainting all of them.
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

int DetectedCommandRow::lineHeight() const
{
    // The first line is as tall as the tallest of the icon and the two fonts, so each can be
    // centred on it; for example an icon of 16, a command font of 15 and a caption font of 13 give
    // 16.
    return std::max({iconWidth, QFontMetrics(TextStyles::monospaced(TextStyle::callout)).height(),
                     QFontMetrics(TextStyles::font(TextStyle::caption)).height()});
}

QSize DetectedCommandRow::sizeHint() const
{
    const QFontMetrics commandMetrics(TextStyles::monospaced(TextStyle::callout));
    const QFontMetrics captionMetrics(TextStyles::font(TextStyle::caption));
    // Room is reserved for the check even when the row is not selected, so selecting a row does
    // not change its width.
    int width = 2 * horizontalPadding + iconWidth + gap
                + commandMetrics.horizontalAdvance(m_command.command) + 2 * gap
                + captionMetrics.horizontalAdvance(m_command.source) + gap + checkSide;
    int height = 2 * verticalPadding + lineHeight();
    if (m_command.note) {
        // The note starts at noteIndent, so it widens the row only when it is wider than the first
        // line.
        width = qMax(width, 2 * horizontalPadding + noteIndent
                                + captionMetrics.horizontalAdvance(*m_command.note));
        height += lineSpacing + captionMetrics.height();
    }
    return {width, height};
}

QSize DetectedCommandRow::minimumSizeHint() const
{
    // The command gives way (it is cut in the middle); the rest keeps its room.
    const QFontMetrics captionMetrics(TextStyles::font(TextStyle::caption));
    // The four gaps are the one after the icon, the two between command and source, and the one
    // before the check; the command is given only eight average characters, since it can be
    // elided.
    const int width =
        2 * horizontalPadding + iconWidth + 4 * gap + checkSide
        + captionMetrics.horizontalAdvance(m_command.source)
        + 8 * QFontMetrics(TextStyles::monospaced(TextStyle::callout)).averageCharWidth();
    return {width, sizeHint().height()};
}

void DetectedCommandRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const QColor accent = Palette::color(PaletteRole::accent, colors);
    // The half-pixel inset keeps the antialiased rounded fill inside the widget's pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    if (m_selected || underMouse() || isDown()) {
        // Selection outranks press, and press outranks hover: 0.12, then 0.10, then 0.06 of the
        // accent.
        const qreal opacity = m_selected ? 0.12 : (isDown() ? 0.10 : 0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withAlpha(accent, opacity));
        painter.drawRoundedRect(frame, cornerRadius, cornerRadius);
    }
    if (FocusRing::shows(*this))
        FocusRing::paint(painter, QRectF(rect()), cornerRadius, colors);

    const QRect content =
        rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const int line = lineHeight();
    const QRect firstLine(content.left(), content.top(), content.width(), line);

    // The square icon is centred in the line; with a line of 20 it loses 2 px at the top and 2 px
    // at the bottom.
    ReliabilityLook::paint(painter,
                           QRectF(firstLine.left(), firstLine.top(), iconWidth, line)
                               .adjusted(0, (line - iconWidth) / 2.0, 0, -(line - iconWidth) / 2.0),
                           m_command.reliability, colors);

    // `right` is the first free x counting from the right edge; each piece drawn moves it left by
    // its width plus its gap.
    int right = firstLine.right() + 1;
    if (m_selected) {
        const QRectF check(right - checkSide, firstLine.center().y() - checkSide / 2.0 + 0.5,
                           checkSide, checkSide);
        Icons::paint(painter, check, Symbol::checkmark, accent);
        right -= checkSide + gap;
    }

    const QFont caption = TextStyles::font(TextStyle::caption);
    const QFontMetrics captionMetrics(caption);
    const QColor secondary = Palette::secondaryText(colors);
    // Rounded up: a width rounded down would cut the last letter off.
    const int sourceWidth = qCeil(QFontMetricsF(caption).horizontalAdvance(m_command.source));
    const int commandLeft = firstLine.left() + iconWidth + gap;
    // The source keeps at least half the room when both are long.
    const int sourceRoom = qMin(sourceWidth, (right - commandLeft) / 2);
    painter.setFont(caption);
    painter.setPen(secondary);
    painter.drawText(QRect(right - sourceRoom, firstLine.top(), sourceRoom, line),
                     Qt::AlignRight | Qt::AlignVCenter,
                     captionMetrics.elidedText(m_command.source, Qt::ElideRight, sourceRoom));
    // Two gaps separate the source from the command, matching sizeHint.
    right -= sourceRoom + 2 * gap;

    const QFont commandFont = TextStyles::monospaced(TextStyle::callout);
    painter.setFont(commandFont);
    painter.setPen(
        colors.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // Clamped so a very narrow row gives the command an empty rectangle rather than a negative
    // width.
    const int commandRoom = qMax(0, right - commandLeft);
    painter.drawText(
        QRect(commandLeft, firstLine.top(), commandRoom, line), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(commandFont).elidedText(m_command.command, Qt::ElideMiddle, commandRoom));

    if (m_command.note) {
        // The note line starts just below the first line plus lineSpacing, indented to line up
        // past the icon.
        const QRect noteLine(content.left() + noteIndent, firstLine.bottom() + 1 + lineSpacing,
                             content.width() - noteIndent, captionMetrics.height());
        painter.setFont(caption);
        painter.setPen(Palette::color(PaletteRole::warning, colors));
        painter.drawText(
            noteLine, Qt::AlignLeft | Qt::AlignVCenter,
            captionMetrics.elidedText(*m_command.note, Qt::ElideRight, noteLine.width()));
    }
}
