/*
 * A circle widget in the status colour, whose tooltip and accessible name carry the status text.
 * The static paint() is the drawing itself, shared with StatusBadge, which paints the same dot
 * inside its capsule.
 */
#include "ui/components/StatusDot.h"

#include "ui/components/StatusLook.h"

#include <QPainter>

StatusDot::StatusDot(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Even before any setStatus() the tooltip and name describe the default status.
    describe();
}

void StatusDot::setStatus(AppProcess::Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    describe();
    update();
}

QSize StatusDot::sizeHint() const
{
    return {m_size, m_size};
}

void StatusDot::paint(QPainter& painter, const QRectF& rect, AppProcess::Status status,
                      const QPalette& palette)
{
    // save() and restore() leave the caller's pen, brush and hints untouched, which matters to
    // StatusBadge as it draws text next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::color(StatusLook::role(status), palette));
    painter.drawEllipse(rect);
    painter.restore();
}

void StatusDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const qreal side = qMin(width(), height());
    // Uses the largest centred square, so an oblong widget still shows a circle.
    const QRectF dot((width() - side) / 2, (height() - side) / 2, side, side);
    paint(painter, dot, m_status, palette());
}

void StatusDot::describe()
{
    const QString text = StatusLook::text(m_status);
    setToolTip(text);
    setAccessibleName(text);
}
