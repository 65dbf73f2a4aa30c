/*
 * Paints an app's status as a capsule: glass tinted with the status colour, a status dot, and the
 * status text, all derived from m_status through StatusLook. setStatus() keeps the accessible
 * name, size hint and painting in step. Because the width follows the text, a status change can
 * resize the badge.
 */
#include "ui/components/StatusBadge.h"

#include "ui/components/StatusDot.h"
#include "ui/components/StatusLook.h"
#include "ui/style/Glass.h"
#include "ui/style/TextStyles.h"

#include <QEvent>
#include <QPainter>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 4;
constexpr int dotSize = 7;
constexpr int gap = 6;

QFont badgeFont()
{
    return TextStyles::font(TextStyle::caption, QFont::Medium);
}

} // namespace

StatusBadge::StatusBadge(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text());
}

void StatusBadge::setStatus(AppProcess::Status status)
{
    // An unchanged status does nothing, sparing a relayout.
    if (m_status == status)
        return;
    m_status = status;
    setAccessibleName(text());
    // The text, and so the width, changes with the status, so the layout must be asked again.
    updateGeometry();
    update();
}

QString StatusBadge::text() const
{
    return StatusLook::text(m_status);
}

QSize StatusBadge::sizeHint() const
{
    const QFontMetrics metrics(badgeFont());
    // For example, text 60 px wide gives 20 + 7 + 6 + 60 = 93 wide, and height is the font height
    // plus 8.
    return {2 * horizontalPadding + dotSize + gap + metrics.horizontalAdvance(text()),
            2 * verticalPadding + metrics.height()};
}

void StatusBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    Glass::paint(painter, Glass::capsule(bounds), palette(),
                 Palette::color(StatusLook::role(m_status), palette()), 0.18);
    // The dot sits at the left padding, centred vertically.
    const QRectF dot(horizontalPadding, (height() - dotSize) / 2.0, dotSize, dotSize);
    StatusDot::paint(painter, dot, m_status, palette());
    painter.setFont(badgeFont());
    painter.setPen(Palette::secondaryText(palette()));
    // The text box starts after the padding, dot and gap, and stops at the right padding.
    painter.drawText(bounds.adjusted(horizontalPadding + dotSize + gap, 0, -horizontalPadding, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

void StatusBadge::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
