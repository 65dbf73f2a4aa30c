/*
 * Turns one line of terminal output into its visible text plus style runs. parse first looks for
 * any control character and, finding none, returns the text with no runs. Otherwise walk scans the
 * line: every visible piece, including spaces expanded from tabs, goes to one callback, and every
 * complete SGR parameter string goes to another. parse appends the pieces and, before each style
 * change, closes the run so far; applyStyle then updates a running TerminalStyle. Adjacent runs
 * with equal styles merge, and a line whose runs are all plain keeps none.
 */
#include "ui/log/ANSIText.h"

#include <QVarLengthArray>

#include <algorithm>
#include <optional>

namespace {

constexpr char16_t escape = 27;
constexpr char16_t bell = 7;
constexpr char16_t tab = 9;
// Larger parameters mean nothing to any sequence we read; clamping keeps the arithmetic safe.
constexpr int largestParameter = 65535;

// C0 controls, DEL and the C1 range; any of these ends a stretch of plain text in walk.
bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// Steps over a whole surrogate pair when one starts at i, so that skipping one character after ESC
// never splits a pair.
qsizetype afterScalar(QStringView text, qsizetype i)
{
    if (i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate())
        return i + 2;
    return i + 1;
}

// A private marker such as '?' or an intermediate byte makes an 'm' sequence count as not a style
// sequence.
bool onlyStyleParameters(QStringView parameters)
{
    for (const QChar c : parameters) {
        if ((c < u'0' || c > u'9') && c != u';' && c != u':')
            return false;
    }
    return true;
}

// One escape sequence starting at an ESC: where it ends and, for a complete SGR sequence, its
// parameters.
struct Sequence
{
    qsizetype end = 0;
    bool isStyle = false;
    QStringView parameters;
};

// Three shapes are handled. CSI is "ESC [", then parameters, ending at a byte 64..126. OSC is "ESC
// ]", ending at BEL or at ESC plus one more character. Anything else is ESC plus one character.
// For example, "\x1b[1;31mA" at 0 gives end 7 and parameters "1;31". An ESC that is the last
// character consumes the rest of the line.
Sequence readSequence(QStringView text, qsizetype start)
{
    const qsizetype size = text.size();
    if (start + 1 >= size)
        return {size, false, {}};
    const char16_t kind = text[start + 1].unicode();
    if (kind == u'[') {
        for (qsizetype i = start + 2; i < size; ++i) {
            const char16_t c = text[i].unicode();
            if (c >= 64 && c <= 126) {
                const QStringView parameters = text.sliced(start + 2, i - start - 2);
                return {i + 1, c == u'm' && onlyStyleParameters(parameters), parameters};
            }
        }
        return {size, false, {}}; // cut off by the end of the line
    }
    if (kind == u']') {
        for (qsizetype i = start + 2; i < size; ++i) {
            const char16_t c = text[i].unicode();
            if (c == bell)
                return {i + 1, false, {}};
            if (c == escape)
                return {i + 1 < size ? afterScalar(text, i + 1) : size, false, {}};
        }
        return {size, false, {}};
    }
    return {afterScalar(text, start + 1), false, {}};
}

// A parameter's number; -1 when it is empty.
int number(QStringView digits)
{
    if (digits.isEmpty())
        return -1;
    int value = 0;
    // The value is clamped at every digit, so no run of digits can overflow: "99999" reaches 9999
    // and then 65535, and each further step stays under 655360.
    for (const QChar c : digits)
        value = std::min(largestParameter, value * 10 + (c.unicode() - u'0'));
    return value;
}

using Parts = QVarLengthArray<int, 8>;

Parts splitParts(QStringView field)
{
    Parts parts;
    for (const QStringView part : field.tokenize(u':'))
        parts.append(number(part));
    return parts;
}

// Empty components (-1) count as 0, and any component above 255 rejects the whole colour.
std::optional<TerminalColor> rgbColor(int red, int green, int blue)
{
    const auto component = [](int value) { return value < 0 ? 0 : value; };
    if (red > 255 || green > 255 || blue > 255)
        return std::nullopt;
    return TerminalColor::fromRGB(component(red), component(green), component(blue));
}

std::optional<TerminalColor> indexedColor(int index)
{
    if (index < 0 || index > 255)
        return std::nullopt;
    return TerminalColor::indexed(static_cast<quint8>(index));
}

// The colon form: 38:5:n, 38:2:r:g:b, or 38:2:space:r:g:b as the standard writes it.
std::optional<TerminalColor> colonColor(const Parts& parts)
{
    // parts[0] is the code and parts[1] the mode. "38:2::10:20:30" has six parts and reads 10, 20
    // and 30, skipping the colour space; "38:2:10:20:30" has five and reads them directly.
    if (parts.size() >= 3 && parts[1] == 5)
        return indexedColor(parts[2]);
    if (parts.size() >= 6 && parts[1] == 2)
        return rgbColor(parts[3], parts[4], parts[5]);
    if (parts.size() == 5 && parts[1] == 2)
        return rgbColor(parts[2], parts[3], parts[4]);
    return std::nullopt;
}

void setColor(TerminalStyle& style, int code, std::optional<TerminalColor> color)
{
    // A rejected colour leaves the style as it was.
    if (!color)
        return;
    if (code == 38)
        style.foreground = *color;
    else if (code == 48)
        style.background = *color;
    // 58, the underline colour, is read only so that its arguments are not taken for codes.
}

void applyStyle(TerminalStyle& style, QStringView parameters)
{
    QVarLengthArray<QStringView, 16> fields;
    for (const QStringView field : parameters.tokenize(u';'))
        fields.append(field);
    // Reads a later field's number, or -1 past the end, so a cut-off semicolon colour form is
    // rejected by rgbColor or indexedColor.
    const auto value = [&](qsizetype i) { return i < fields.size() ? number(fields[i]) : -1; };

    for (qsizetype f = 0; f < fields.size(); ++f) {
        const Parts parts = splitParts(fields[f]);
        // An empty code field counts as 0, the reset.
        const int code = std::max(0, parts[0]);
        // With colon sub-parameters, only the colour codes and 4 are read. For example, 4:0 turns
        // underline off and 4:3 turns it on; other codes are ignored.
        if (parts.size() > 1) {
            if (code == 38 || code == 48 || code == 58)
                setColor(style, code, colonColor(parts));
            else if (code == 4)
                style.underline = parts[1] > 0;
            continue;
        }
        // The semicolon form consumes its arguments. For "38;5;208;1", f moves from 0 to 2 and the
        // loop's step reads "1" as bold; 2 skips r, g and b, and an unknown mode skips only
        // itself.
        if (code == 38 || code == 48 || code == 58) {
            const int mode = value(f + 1);
            if (mode == 5) {
                setColor(style, code, indexedColor(value(f + 2)));
                f += 2;
            } else if (mode == 2) {
                setColor(style, code, rgbColor(value(f + 2), value(f + 3), value(f + 4)));
                f += 4;
            } else {
                f += 1;
            }
            continue;
        }
        // The palette indices go 0..7 for the normal codes and 8..15 for the bright ones, so 91
        // gives index 9. These codes then reach the switch's default.
        if (code >= 30 && code <= 37)
            style.foreground = TerminalColor::indexed(static_cast<quint8>(code - 30));
        else if (code >= 40 && code <= 47)
            style.background = TerminalColor::indexed(static_cast<quint8>(code - 40));
        else if (code >= 90 && code <= 97)
            style.foreground = TerminalColor::indexed(static_cast<quint8>(code - 90 + 8));
        else if (code >= 100 && code <= 107)
            style.background = TerminalColor::indexed(static_cast<quint8>(code - 100 + 8));
        switch (code) {
        case 0:
            style = TerminalStyle();
            break;
        case 1:
            style.bold = true;
            break;
        case 2:
            style.dim = true;
            break;
        case 3:
            style.italic = true;
            break;
        case 4:
        // 21 is read as plain underline on; 22 below clears both bold and dim.
        case 21: // double underline
            style.underline = true;
            break;
        case 7:
            style.inverse = true;
            break;
        case 22:
            style.bold = false;
            style.dim = false;
            break;
        case 23:
            style.italic = false;
            break;
        case 24:
            style.underline = false;
            break;
        case 27:
            style.inverse = false;
            break;
        case 39:
            style.foreground = {};
            break;
        case 49:
            style.background = {};
            break;
        default:
            break;
        }
    }
}

// The fast path: without a control character, parse returns the text as it is.
bool needsWork(QStringView text)
{
    for (const QChar c : text) {
        if (isControl(c.unicode()))
            return true;
    }
    return false;
}

// Walks the visible text of a line: `visible` gets every piece of text to show in order,
// `styled` every complete SGR sequence's parameters.
template<typename Visible, typename Styled>
void walk(QStringView text, Visible visible, Styled styled)
{
    const qsizetype size = text.size();
    qsizetype plainStart = 0;
    // Counts the visible characters emitted so far, in UTF-16 units, for the tab stops.
    qsizetype column = 0;
    const auto flushPlain = [&](qsizetype end) {
        if (end > plainStart) {
            visible(text.sliced(plainStart, end - plainStart));
            column += end - plainStart;
        }
    };
    qsizetype i = 0;
    while (i < size) {
        const char16_t c = text[i].unicode();
        if (!isControl(c)) {
            ++i;
            continue;
        }
        // Emitting the plain text before handling the control keeps the pieces in order.
        flushPlain(i);
        if (c == escape) {
            const Sequence sequence = readSequence(text, i);
            if (sequence.isStyle)
                styled(sequence.parameters);
            // Escape sequences emit nothing and leave column unchanged.
            i = sequence.end;
        } else {
            if (c == tab) {
                static constexpr char16_t spaces[] = u"        ";
                // Pads to the next multiple of tabWidth: column 3 gives 5 spaces, and column 8
                // gives a full 8.
                const qsizetype width = ANSIText::tabWidth - column % ANSIText::tabWidth;
                visible(QStringView(spaces, width));
                column += width;
            }
            // Other controls are dropped.
            ++i;
        }
        plainStart = i;
    }
    flushPlain(size);
}

} // namespace

namespace ANSIText {

StyledLine parse(const QString& text)
{
    if (!needsWork(text))
        return {text, {}};
    StyledLine line;
    line.text.reserve(text.size());
    TerminalStyle style;
    bool anyStyle = false;
    qsizetype runStart = 0;
    // The run covers the text appended since runStart. It merges into the previous run when their
    // styles are equal, as after a sequence that changes nothing visible. With no new text it
    // records nothing and leaves runStart as it is.
    const auto closeRun = [&] {
        const qsizetype length = line.text.size() - runStart;
        if (length == 0)
            return;
        if (!line.runs.isEmpty() && line.runs.back().style == style)
            line.runs.back().length += length;
        else
            line.runs.append({runStart, length, style});
        anyStyle = anyStyle || style != TerminalStyle();
        runStart = line.text.size();
    };
    walk(
        text, [&](QStringView piece) { line.text.append(piece); },
        [&](QStringView parameters) {
            // Closing first keeps the text before the sequence in the old style.
            closeRun();
            applyStyle(style, parameters);
        });
    closeRun();
    // Runs that were all plain are dropped, so a line whose sequences only reset is handled as
    // plain text.
    if (!anyStyle)
        line.runs.clear();
    return line;
}

} // namespace ANSIText
