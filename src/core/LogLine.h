#pragma once

#include <QDateTime>
#include <QString>
#include <QTypeInfo>

// One line of an app's log.
struct LogLine
{
    // Where the line came from: the app's standard output or error, or the program itself.
    enum class Source
    {
        standardOutput,
        standardError,
        system
    };

    qint64 id = 0;
    QDateTime date;
    Source source = Source::standardOutput;
    // The line as shown to agents and searched: plain, without any escape sequence.
    QString text;
    // The same line with its colour and font-style sequences (SGR) still in place, for views that
    // draw them; empty when it has none.
    QString styledText;

    bool operator==(const LogLine&) const = default;
};
// Its members move as plain bytes, so a log that trims its front shifts lines with one memmove.
Q_DECLARE_TYPEINFO(LogLine, Q_RELOCATABLE_TYPE);
