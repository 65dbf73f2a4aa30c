#pragma once

#include "ui/log/StyledLine.h"

#include <QColor>

// Turns the colours that terminal programs ask for into colours that read well on the log's
// background: the 16 basic colours come in a set made for a light and one made for a dark
// background, the other indexed colours are the usual 6×6×6 cube and grey ramp, RGB colours are
// taken as they are, and any foreground too close to what is behind it is moved away until it
// reads.
class TerminalPalette
{
public:
    // The smallest contrast ratio a foreground keeps against what is behind it.
    static constexpr double minimumContrast = 3.0;

    TerminalPalette(QColor text, QColor background);

    [[nodiscard]] bool isDark() const { return m_dark; }
    [[nodiscard]] QColor background() const { return m_background; }
    // The colour of an indexed or RGB colour; invalid for none.
    [[nodiscard]] QColor color(TerminalColor color) const;

    struct Colors
    {
        QColor foreground;
        // Invalid when the view's own background shows through.
        QColor background;
    };
    // The colours a run is drawn in, given the line's own text colour.
    [[nodiscard]] Colors resolve(const TerminalStyle& style, QColor lineColor) const;

    [[nodiscard]] static double contrast(QColor first, QColor second);
    // `color`, lightened or darkened as little as needed to keep minimumContrast on `behind`.
    [[nodiscard]] static QColor readable(QColor color, QColor behind);

private:
    QColor m_text;
    QColor m_background;
    bool m_dark = false;
};
