#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Turns the bytes of one output stream into the lines a log shows: split at LF, decoded as UTF-8
// (U+FFFD for every invalid sequence), only the last state of a line redrawn with CR, terminal
// escape sequences removed except the complete colour and font-style ones (SGR), which the log
// keeps beside the line's plain text for views that draw them. A line that never ends is handed
// over in pieces once more than maxPending bytes wait, so a writer without newlines cannot make the
// buffer grow without limit.
class OutputLineSplitter
{
public:
    static constexpr qsizetype maxPending = 65536;

    // The lines finished by these bytes, in order.
    [[nodiscard]] QStringList feed(const char* data, qsizetype size);
    // What is still pending, as a last line (none when nothing is pending).
    [[nodiscard]] QStringList finish();

    // One line's bytes as the log receives them (style sequences still in).
    [[nodiscard]] static QString decodeLine(const char* data, qsizetype size);
    // Drops CSI and OSC sequences and any other two-scalar escape; text without ESC is unchanged.
    [[nodiscard]] static QString withoutEscapes(const QString& text);
    // The same, but keeps every complete SGR sequence (ESC, "[", digits, ";" or ":", "m").
    [[nodiscard]] static QString withOnlyStyleEscapes(const QString& text);

private:
    QByteArray m_pending;
};
