#pragma once

#include "env/EnvEntry.h"
#include "env/EnvText.h"

#include <QString>

#include <variant>

// A line that is empty or holds only spaces and tabs, as read.
struct EnvBlank
{
    EnvText text;
    bool operator==(const EnvBlank&) const = default;
};

// A line whose first non-blank character is "#", indentation included.
struct EnvComment
{
    EnvText text;
    bool operator==(const EnvComment&) const = default;
};

// A line that is neither of the others, kept as read and never interpreted.
struct EnvUnparsed
{
    EnvText text;
    bool operator==(const EnvUnparsed&) const = default;
};

// One variable whose quoted value spans several physical lines.
struct EnvMultiline
{
    QString key;
    // The decoded value, its physical lines joined with LF whatever the file's endings.
    QString value;
    // All its physical lines as read, each with its own terminator except the last.
    EnvText text;
    qsizetype physicalLineCount = 2;
    bool operator==(const EnvMultiline&) const = default;
};

// Exactly one case per logical line.
using EnvLine = std::variant<EnvBlank, EnvComment, EnvEntry, EnvMultiline, EnvUnparsed>;

// The terminator of a line as read: none only on the last line of a file without a final newline.
enum class EnvLineEnding : quint8
{
    none,
    lf,
    crlf
};

[[nodiscard]] inline QStringView lineEndingText(EnvLineEnding ending)
{
    switch (ending) {
    case EnvLineEnding::none:
        return {};
    case EnvLineEnding::lf:
        return u"\n";
    case EnvLineEnding::crlf:
        return u"\r\n";
    }
    return {};
}

// The text a line renders to, before its terminator.
[[nodiscard]] inline QStringView lineText(const EnvLine& line)
{
    return std::visit(
        [](const auto& content) -> QStringView {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, EnvEntry>)
                return content.text();
            else
                return content.text.view();
        },
        line);
}
