/*
 * A QFrame whose vertical layout is padded by `padding`. It paints itself through the static
 * paint, which lets other views draw the same glass card with an optional colour wash.
 */
#include "ui/style/Card.h"

#include "ui/style/Glass.h"

#include <QPainter>
#include <QVBoxLayout>

Card::Card(QWidget* parent)
    : QFrame(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(padding, padding, padding, padding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void Card::setTint(std::optional<PaletteRole> tint)
{
    // An unchanged tint skips the repaint.
    if (m_tint == tint)
        return;
    m_tint = tint;
    update();
}

void Card::paint(QPainter& painter, const QRectF& rect, const QPalette& palette,
                 std::optional<PaletteRole> tint)
{
    std::optional<QColor> color;
    // Without a tint the card is plain glass. With one, the role's colour is washed over it at
    // tintOpacity.
    if (tint)
        color = Palette::color(*tint, palette);
    Glass::paint(painter, Glass::roundedRect(rect, cornerRadius), palette, color, tintOpacity);
}

void Card::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), palette(), m_tint);
}
