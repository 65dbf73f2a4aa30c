#pragma once

#include <QDateTime>
#include <QTimeZone>

// Dates in running.json and mcp-activity.json are seconds since 2001-01-01 00:00:00 UTC, with
// fraction; these convert them without losing the milliseconds.
namespace ReferenceDate {

inline constexpr qint64 epochOffsetMs = 978307200000LL; // 2001-01-01 in Unix milliseconds

inline double toSeconds(const QDateTime& date)
{
    return static_cast<double>(date.toMSecsSinceEpoch() - epochOffsetMs) / 1000.0;
}

inline QDateTime fromSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(epochOffsetMs + qRound64(seconds * 1000.0),
                                          QTimeZone::utc());
}

} // namespace ReferenceDate
