#pragma once

#include <QWidget>

class QPainter;

// The background behind the detail pane, the empty-selection panel and the app form: the
// window colour with two soft radial glows, accent from the top right corner and slate from the
// bottom left, stronger in the dark appearance. Children are laid out on top of it.
class GlassBackdrop : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal accentRadius = 600;
    static constexpr qreal slateRadius = 560;

    explicit GlassBackdrop(QWidget* parent = nullptr);

    static void paint(QPainter& painter, const QRect& rect, const QPalette& palette);

protected:
    void paintEvent(QPaintEvent* event) override;
};
