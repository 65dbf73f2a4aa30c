#pragma once

#include "core/Paths.h"
#include "core/RunningRecord.h"

#include <QList>
#include <QString>

// running.json: the process groups the program started and has not yet seen end. Every failure
// is swallowed: a missing, unreadable or undecodable file reads as an empty list and a failed
// write leaves the old file (a warning goes to the program's standard error).
class RunningRegistry
{
public:
    explicit RunningRegistry(QString filePath = Paths::runningFile());

    [[nodiscard]] const QString& filePath() const { return m_filePath; }

    [[nodiscard]] QList<RunningRecord> load() const;
    void save(const QList<RunningRecord>& records) const;
    // Replaces the app's earlier records with this one, at the end of the list.
    void add(const RunningRecord& record) const;
    // Drops the app's records; the file is written only when something was dropped.
    void remove(const QString& appID) const;
    // Drops every record equal to one listed; the file is always written.
    void removeRecords(const QList<RunningRecord>& records) const;

private:
    QString m_filePath;
};
