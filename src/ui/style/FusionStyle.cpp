#include "ui/style/FusionStyle.h"

#include "ui/style/FocusRing.h"
#include "ui/style/Palette.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

FusionStyle::FusionStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{}

void FusionStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const
{
    if (element != PE_FrameFocusRect) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Asked for whenever the control has the focus; shown, like every ring, only once the focus
    // has moved by keyboard in the window.
    // The rectangle bounds the control's content (a label, an icon): the ring goes around it.
    if (option->state.testFlag(State_KeyboardFocusChange)) {
        constexpr qreal around = FocusRing::thickness;
        FocusRing::paint(*painter, QRectF(option->rect).adjusted(-around, -around, around, around),
                         FocusRing::plainRadius, option->palette);
    }
}

void FusionStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (element != CE_MenuItem || !item || item->menuItemType != QStyleOptionMenuItem::Separator
        || !item->text.isEmpty()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The same inset as Fusion's own separators.
    constexpr int margin = 5;
    const QRect& rect = item->rect;
    const qreal y = rect.center().y() + 0.5;
    painter->save();
    painter->setPen(QPen(Palette::withAlpha(item->palette.color(QPalette::WindowText), 0.16), 1));
    painter->drawLine(QPointF(rect.left() + margin, y), QPointF(rect.right() - margin, y));
    painter->restore();
}
