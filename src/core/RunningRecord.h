#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <expected>

// A process group the program started, as written down in running.json.
struct RunningRecord
{
    QString appID;
    qint32 pgid = 0;
    qint32 pid = 0;
    QString command;
    QString folder;
    QDateTime startedAt;

    bool operator==(const RunningRecord&) const = default;

    // startedAt is written as seconds since 2001-01-01 00:00:00 UTC.
    [[nodiscard]] QJsonObject toJSON() const;
    // All six keys are required; pgid and pid must be whole numbers that fit 32 bits. The error
    // names the fault.
    [[nodiscard]] static std::expected<RunningRecord, QString> fromJSON(const QJsonObject& object);
};
