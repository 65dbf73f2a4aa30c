#pragma once

#include "core/Paths.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// The record of agent tool calls, newest 500, kept in memory and in a compact JSON file. The
// in-memory list is the reference: a file that cannot be read loads as an empty log, and a
// failed write is simply repeated at the next change.
//
// Every tool call is recorded, so the file is written off the main thread: a call's answer
// never waits for the disk. Writes never overlap, and the entries recorded while one is under
// way are written by the next one; the destructor waits until the file holds the last entries.
class MCPActivityLog : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        succeeded,
        failed,
        denied
    };

    struct Entry
    {
        QUuid id;
        QDateTime date;
        QString client;
        QString tool;
        std::optional<QString> app;
        Outcome outcome = Outcome::succeeded;
        std::optional<QString> message;

        bool operator==(const Entry&) const = default;

        // Keys are the field names; the id in upper-case 36-character form, the date as seconds
        // since 2001-01-01 UTC; "app" and "message" left out when absent.
        [[nodiscard]] QJsonObject toJSON() const;
        [[nodiscard]] static std::optional<Entry> fromJSON(const QJsonValue& value);
    };

    static constexpr qsizetype maxEntries = 500;

    // Without a file the log lives in memory only. Nothing is read until load().
    explicit MCPActivityLog(std::optional<QString> filePath = Paths::activityFile(),
                            QObject* parent = nullptr);
    ~MCPActivityLog() override;

    [[nodiscard]] const QList<Entry>& entries() const { return m_entries; }
    [[nodiscard]] std::optional<QString> filePath() const { return m_filePath; }

    // The file's entries, as many as it holds; any fault leaves the log empty.
    void load();
    // Appends, keeps the newest 500, saves.
    void record(const Entry& entry);
    // Empties the log and saves an empty array.
    void clear();
    // Starts writing the entries as they are now, or has the write under way followed by one.
    void save();
    // Returns once the file holds the entries as they are now.
    void flush();

    // Distinct clients of all entries, in ascending order.
    [[nodiscard]] QStringList clients() const;

    [[nodiscard]] static QString outcomeName(Outcome outcome);
    [[nodiscard]] static std::optional<Outcome> outcomeFromName(const QString& name);

Q_SIGNALS:
    void entriesChanged();

private:
    void startWrite();
    void writeFinished();

    std::optional<QString> m_filePath;
    QList<Entry> m_entries;
    // Each entry's compact JSON, made once when it is recorded: the file is the list of them.
    QList<QByteArray> m_encoded;
    // Follows the write under way; a new write replaces what it follows.
    QFutureWatcher<void> m_write;
    bool m_writing = false;
    bool m_saveAgain = false;
};
