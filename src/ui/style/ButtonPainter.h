#pragma once

#include "ui/style/ButtonStyle.h"
#include "ui/style/Symbol.h"

#include <QRect>
#include <QString>

#include <optional>

class QPainter;
class QPalette;

// Draws the application's buttons, for the button widgets and for views that paint buttons into
// their items (the list rows), so that both look the same.
namespace ButtonPainter {

// What a button shows.
struct Content
{
    std::optional<Symbol> symbol;
    QString text;
    // A spinner in place of the symbol.
    bool busy = false;
    // A chevron at the trailing end that opens the button's menu.
    bool menuIndicator = false;
};

struct State
{
    bool enabled = true;
    // 0 at rest, 1 fully pressed (in between while the press animates).
    qreal pressed = 0;
    bool hovered = false;
    // Focus from the keyboard: a ring around the shape.
    bool focusRing = false;
};

// Width of the chevron area of a button with a menu indicator.
inline constexpr int menuIndicatorWidth = 18;

[[nodiscard]] QSize sizeHint(const ButtonStyle& style, const Content& content);
void paint(QPainter& painter, const QRect& rect, const ButtonStyle& style, const State& state,
           const Content& content, const QPalette& palette);

// The area that opens the menu, within a button of the given rectangle; empty without indicator.
[[nodiscard]] QRect menuIndicatorRect(const QRect& rect, const ButtonStyle& style,
                                      const Content& content);
// The shape that reacts to the pointer.
[[nodiscard]] QRect hitRect(const QRect& rect, const ButtonStyle& style);

} // namespace ButtonPainter
