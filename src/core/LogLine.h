#pragma once

#include <QDateTime>
#include <QString>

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
