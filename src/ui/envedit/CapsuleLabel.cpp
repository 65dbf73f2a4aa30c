/*
 * A fixed-size widget that paints its text centred in the caption font over a capsule. The capsule
 * is filled with the window text colour at 8% alpha, and the size hint is the text's extent plus
 * padding.
 */
#include "ui/envedit/CapsuleLabel.h"

#include "ui/style/Glass.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QPainter>

CapsuleLabel::CapsuleLabel(QString text, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
{
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CapsuleLabel::sizeHint() const
{
    const QFontMetrics metrics(TextStyles::font(TextStyle::caption));
    // For example, text 60 px wide and 15 px high gives 60 + 16 by 15 + 6, that is 76 × 21.
    return {metrics.horizontalAdvance(m_text) + 2 * horizontalPadding,
            metrics.height() + 2 * verticalPadding};
}

void CapsuleLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor text = palette().color(QPalette::WindowText);
    painter.fillPath(Glass::capsule(QRectF(rect())), Palette::withAlpha(text, 0.08));
    painter.setFont(TextStyles::font(TextStyle::caption));
    painter.setPen(Palette::secondaryText(palette()));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}
