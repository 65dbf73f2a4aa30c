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
    QString text;

    bool operator==(const LogLine&) const = default;
};
// Its members move as plain bytes, so a log that trims its front shifts lines with one memmove.
Q_DECLARE_TYPEINFO(LogLine, Q_RELOCATABLE_TYPE);
