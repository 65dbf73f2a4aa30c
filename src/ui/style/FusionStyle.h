#pragma once

#include <QProxyStyle>

// Fusion as the windows use it. Fusion draws a menu's separators in a translucent black, which
// vanishes on the dark palette; here they take a faint line of the text colour in both.
class FusionStyle : public QProxyStyle
{
    Q_OBJECT

public:
    FusionStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};
