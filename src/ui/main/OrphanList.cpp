/*
 * Paints one line per RunningRecord and keeps an accessible description with the same text, since
 * painted text is invisible to assistive technology. setRecords ignores an equal list; otherwise
 * it rebuilds the description, asks the layout for the new height and repaints. A change in the
 * AppStore redoes the description and the painting, because names come from the store. The height
 * is the number of lines times lineHeight plus lineSpacing between them, and paintEvent lays each
 * line out by priority: the date first at the trailing edge, then the name, then the command in
 * what room is left.
 */
#include "ui/main/OrphanList.h"

#include "core/AppStore.h"
#include "ui/components/StatusDot.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QEvent>
#include <QLocale>
#include <QPainter>
#include <QStringList>

#include <utility>

namespace {

constexpr int lineSpacing = 4;

} // namespace

OrphanList::OrphanList(AppStore* store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("orphanList"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A store change can rename apps but not add lines, so the geometry is left as it is.
    if (store)
        connect(store, &AppStore::appsChanged, this, [this] {
            describe();
            update();
        });
}

void OrphanList::setRecords(QList<RunningRecord> records)
{
    // An equal list skips the relayout and repaint.
    if (m_records == records)
        return;
    m_records = std::move(records);
    describe();
    updateGeometry();
    update();
}

QString OrphanList::name(const RunningRecord& record) const
{
    // With no store, or no registered app with this id, the line shows the raw app id.
    if (m_store) {
        if (const std::optional<AppEntry> entry = m_store->find(record.appID))
            return entry->name;
    }
    return record.appID;
}

QString OrphanList::since(const RunningRecord& record)
{
    // The default locale gives "pid", the number, "· dal", the local date with day, abbreviated
    // month and year, and the locale's short time.
    const QLocale locale;
    const QDateTime local = record.startedAt.toLocalTime();
    return QStringLiteral("pid ") + QString::number(record.pid) + QStringLiteral(" · dal ")
           + locale.toString(local.date(), QStringLiteral("d MMM yyyy")) + QLatin1Char(' ')
           + locale.toString(local.time(), QLocale::ShortFormat);
}

int OrphanList::lineHeight() const
{
    const QFontMetrics callout(TextStyles::font(TextStyle::callout));
    // The taller of the callout font and the dot, plus 2 px; a 17 px font gives 19.
    return qMax(callout.height(), dotSize) + 2;
}

QSize OrphanList::sizeHint() const
{
    const auto count = static_cast<int>(m_records.size());
    // Three records at 19 px give 3 × 19 + 2 × 4 = 65; no records give zero height, so an empty
    // list takes no room.
    const int height = count == 0 ? 0 : count * lineHeight() + (count - 1) * lineSpacing;
    return {indent + 300, height};
}

QSize OrphanList::minimumSizeHint() const
{
    // The width may shrink to indent + 120, but the height stays the full hint, matching the fixed
    // vertical policy.
    return {indent + 120, sizeHint().height()};
}

void OrphanList::changeEvent(QEvent* event)
{
    // A font change asks the layout to read sizeHint again.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void OrphanList::describe()
{
    QStringList lines;
    // Each record becomes "name, command, since", one record per line of the description.
    for (const RunningRecord& record : std::as_const(m_records))
        lines.append(name(record) + QStringLiteral(", ") + record.command + QStringLiteral(", ")
                     + since(record));
    setAccessibleDescription(lines.join(QLatin1Char('\n')));
}

void OrphanList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont callout = TextStyles::font(TextStyle::callout);
    const QFont command = TextStyles::monospaced(TextStyle::caption);
    const QFont caption = TextStyles::font(TextStyle::caption);
    const QFontMetrics calloutMetrics(callout);
    const QFontMetrics commandMetrics(command);
    const QFontMetrics captionMetrics(caption);
    const int height = lineHeight();
    int top = 0;
    for (const RunningRecord& record : std::as_const(m_records)) {
        // Lines start at the indent and sit lineHeight + lineSpacing apart.
        const QRect line(indent, top, width() - indent, height);
        top += height + lineSpacing;
        int x = line.left();
        StatusDot::paint(painter,
                         QRectF(x, line.center().y() - dotSize / 2.0 + 0.5, dotSize, dotSize),
                         AppProcess::Status::running(), palette());
        x += dotSize + spacing;

        // The date keeps its room; the name comes next, the command takes what is left.
        const QString sinceText = since(record);
        const int sinceWidth = captionMetrics.horizontalAdvance(sinceText);
        // Clamping to x stops a date wider than the line from running over the dot. With the
        // widget 400 px wide the line ends at 399, and a 150 px date starts at 250.
        const int sinceLeft = qMax(x, line.right() + 1 - sinceWidth);
        painter.setFont(caption);
        painter.setPen(Palette::tertiaryText(palette()));
        painter.drawText(QRect(sinceLeft, line.top(), line.right() + 1 - sinceLeft, height),
                         Qt::AlignRight | Qt::AlignVCenter, sinceText);

        // Room is clamped to zero when the date has taken it all. With x = 26 + 7 + 8 = 41 and the
        // date at 250, the name gets 201 px.
        const int nameRoom = qMax(0, sinceLeft - spacing - x);
        const QString nameText = calloutMetrics.elidedText(name(record), Qt::ElideRight, nameRoom);
        painter.setFont(callout);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRect(x, line.top(), nameRoom, height), Qt::AlignLeft | Qt::AlignVCenter,
                         nameText);
        // x moves by the elided name's real width, so the command follows the name directly, not
        // at the end of its room.
        x += calloutMetrics.horizontalAdvance(nameText) + spacing;

        const int commandRoom = qMax(0, sinceLeft - spacing - x);
        painter.setFont(command);
        painter.setPen(Palette::secondaryText(palette()));
        // Eliding in the middle keeps both the program at the start and the last arguments
        // visible.
        painter.drawText(QRect(x, line.top(), commandRoom, height),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         commandMetrics.elidedText(record.command, Qt::ElideMiddle, commandRoom));
    }
}
