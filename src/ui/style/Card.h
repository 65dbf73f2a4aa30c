#pragma once

#include "ui/style/Palette.h"

#include <QFrame>

#include <optional>

class QPainter;
class QVBoxLayout;

// The panel of the detail pane's sections: its content padded 16 on every side, on a rounded
// glass rectangle (radius 18) that fills the width, optionally washed with a colour at 8 %.
class Card : public QFrame
{
    Q_OBJECT

public:
    static constexpr int padding = 16;
    static constexpr qreal cornerRadius = 18;
    static constexpr qreal tintOpacity = 0.08;

    explicit Card(QWidget* parent = nullptr);

    // The layout that holds the card's content.
    [[nodiscard]] QVBoxLayout* contentLayout() const { return m_layout; }

    [[nodiscard]] std::optional<PaletteRole> tint() const { return m_tint; }
    void setTint(std::optional<PaletteRole> tint);

    // The card's look, for views that paint cards themselves.
    static void paint(QPainter& painter, const QRectF& rect, const QPalette& palette,
                      std::optional<PaletteRole> tint = std::nullopt);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
    std::optional<PaletteRole> m_tint;
};
