#pragma once

#include <QProxyStyle>

// Fusion as the windows use it. Fusion draws a menu's separators in a translucent black, which
// vanishes on the dark palette; here they take a faint line of the text colour in both. The
// focus rectangles it draws around its own controls are the application's focus ring.
class FusionStyle : public QProxyStyle
{
    Q_OBJECT

public:
    FusionStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
