/*
 * A QCheckBox drawn as a sliding switch in one of two forms. Compact puts any text first and a 26
 * x 15 track right after it, sized to fit. Row stretches across its line with the text on the
 * left, elided when short of room, and a 34 x 20 track pinned to the right edge. The whole widget
 * takes clicks; the checked state, enabled state and focus change only how paintTrack() colours
 * the track and where the knob sits.
 */
#include "ui/components/SwitchCheckBox.h"

#include "ui/style/FocusRing.h"
#include "ui/style/Glass.h"
#include "ui/style/Palette.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int knobInset = 2;
// Between the text and the track.
constexpr int compactGap = 6;
constexpr int rowGap = 12;
// The shortest a row's text may become before it is elided.
constexpr int minimumRowTextWidth = 120;

} // namespace

SwitchCheckBox::SwitchCheckBox(const QString& text, Form form, QWidget* parent)
    : QCheckBox(text, parent)
    , m_form(form)
{
    setCursor(Qt::PointingHandCursor);
    if (form == Form::row) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
    }
}

QSize SwitchCheckBox::trackSize() const
{
    return m_form == Form::compact ? QSize(26, 15) : QSize(34, 20);
}

QSize SwitchCheckBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    const QSize track = trackSize();
    if (m_form == Form::row)
        return {metrics.horizontalAdvance(text()) + rowGap + track.width(),
                std::max(metrics.height(), track.height()) + 4};
    // Empty text takes no room and no gap: compact with no text is 26 + 2 = 28 wide.
    const int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + compactGap;
    return {textWidth + track.width() + 2, std::max(metrics.height(), track.height()) + 2};
}

QSize SwitchCheckBox::minimumSizeHint() const
{
    if (m_form == Form::compact)
        return sizeHint();
    // A row may shrink to 120 + 12 + 34 = 166 wide; below its hint, paintEvent elides the text.
    return {minimumRowTextWidth + rowGap + trackSize().width(), sizeHint().height()};
}

bool SwitchCheckBox::hitButton(const QPoint& pos) const
{
    // The whole widget, text included, toggles on a click, not only the track.
    return rect().contains(pos);
}

void SwitchCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const QSize size = trackSize();
    QRect textRect;
    QRectF track;
    if (m_form == Form::row) {
        track = QRectF(width() - size.width(), (height() - size.height()) / 2.0, size.width(),
                       size.height());
        // The text gets everything left of the track less the gap, clamped to zero when the widget
        // is narrower than that.
        textRect = QRect(0, 0, std::max(0, qRound(track.left()) - rowGap), height());
    } else {
        const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text());
        textRect = QRect(1, 0, textWidth, height());
        // The track starts the gap past the text, or at x = 1 without text, in line with the 2
        // spare pixels in sizeHint().
        const int trackLeft = textWidth > 0 ? textRect.right() + 1 + compactGap : 1;
        track = QRectF(trackLeft, (height() - size.height()) / 2.0, size.width(), size.height());
    }
    paintTrack(painter, track);

    if (text().isEmpty())
        return;
    painter.setPen(isEnabled() ? colors.color(QPalette::WindowText)
                               : Palette::secondaryText(colors));
    painter.setFont(font());
    painter.drawText(textRect, Qt::AlignLeading | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
}

void SwitchCheckBox::paintTrack(QPainter& painter, const QRectF& track) const
{
    const QPalette& colors = palette();
    const bool enabled = isEnabled();
    const bool on = isChecked();
    // Off is the text colour at 16% opacity; when disabled, either fill is faded again to 45%.
    QColor fill = on ? Palette::color(PaletteRole::accent, colors)
                     : Palette::withAlpha(colors.color(QPalette::WindowText), 0.16);
    if (!enabled)
        fill = Palette::withAlpha(fill, 0.45);
    painter.fillPath(Glass::capsule(track), fill);
    // Around the track, in the room the switch keeps above and below it.
    if (FocusRing::shows(*this)) {
        const QRectF outline = track.adjusted(-FocusRing::width, -FocusRing::width,
                                              FocusRing::width, FocusRing::width);
        FocusRing::paint(painter, outline, outline.height() / 2, colors);
    }

    // For example, a compact track 15 high gives an 11-pixel knob that sits 2 px in from the right
    // end when on and from the left when off.
    const qreal knobSide = track.height() - 2 * knobInset;
    const qreal knobX = on ? track.right() - knobInset - knobSide : track.left() + knobInset;
    // When disabled, the knob's outline and fill are both drawn fainter.
    painter.setPen(QPen(QColor(0, 0, 0, enabled ? 40 : 20), 0.5));
    painter.setBrush(enabled ? QColor(255, 255, 255) : QColor(255, 255, 255, 200));
    painter.drawEllipse(QRectF(knobX, track.top() + knobInset, knobSide, knobSide));
}
