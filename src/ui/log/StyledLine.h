#pragma once

#include <QList>
#include <QRgb>
#include <QString>

// A colour as a terminal program asks for it: none (the view's own), one of the 256 indexed
// colours (the first 16 follow the view's light or dark palette), or an exact RGB value.
struct TerminalColor
{
    enum class Kind : quint8
    {
        none,
        indexed,
        rgb
    };

    Kind kind = Kind::none;
    quint8 index = 0;
    QRgb rgb = 0;

    [[nodiscard]] static TerminalColor indexed(quint8 index) { return {Kind::indexed, index, 0}; }
    [[nodiscard]] static TerminalColor fromRGB(int red, int green, int blue)
    {
        return {Kind::rgb, 0, qRgb(red, green, blue)};
    }

    bool operator==(const TerminalColor&) const = default;
};

// How one stretch of a log line is drawn.
struct TerminalStyle
{
    TerminalColor foreground;
    TerminalColor background;
    bool bold = false;
    bool dim = false;
    bool italic = false;
    bool underline = false;
    bool inverse = false;

    bool operator==(const TerminalStyle&) const = default;
};

// A stretch [start, start + length) of a line's text in one style.
struct StyledRun
{
    qsizetype start = 0;
    qsizetype length = 0;
    TerminalStyle style;

    bool operator==(const StyledRun&) const = default;
};

// A log line ready to draw: its visible text, and the runs that cover it from start to end in
// order (none when the whole line has the plain style).
struct StyledLine
{
    QString text;
    QList<StyledRun> runs;

    bool operator==(const StyledLine&) const = default;
};
