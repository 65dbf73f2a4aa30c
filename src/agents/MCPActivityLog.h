#pragma once

#include "core/Paths.h"

#include <QDateTime>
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
class MCPActivityLog : public QObject
{
    Q_OBJECT

public:
    enum class Outcome
    {
        Succeeded,
        Failed,
        Denied
    };

    struct Entry
    {
        QUuid id;
        QDateTime date;
        QString client;
        QString tool;
        std::optional<QString> app;
        Outcome outcome = Outcome::Succeeded;
        std::optional<QString> message;

        bool operator==(const Entry&) const = default;

        // Keys are the field names; the id in upper-case 36-character form, the date as seconds
        // since 2001-01-01 UTC; "app" and "message" left out when absent.
        [[nodiscard]] QJsonObject toJson() const;
        [[nodiscard]] static std::optional<Entry> fromJson(const QJsonValue& value);
    };

    static constexpr qsizetype maxEntries = 500;

    // Without a file the log lives in memory only. Nothing is read until load().
    explicit MCPActivityLog(std::optional<QString> filePath = Paths::activityFile(),
                            QObject* parent = nullptr);

    [[nodiscard]] const QList<Entry>& entries() const { return m_entries; }
    [[nodiscard]] std::optional<QString> filePath() const { return m_filePath; }

    // The file's entries, as many as it holds; any fault leaves the log empty.
    void load();
    // Appends, keeps the newest 500, saves.
    void record(const Entry& entry);
    // Empties the log and saves an empty array.
    void clear();
    void save() const;

    // Distinct clients of all entries, in ascending order.
    [[nodiscard]] QStringList clients() const;

    [[nodiscard]] static QString outcomeName(Outcome outcome);
    [[nodiscard]] static std::optional<Outcome> outcomeFromName(const QString& name);

Q_SIGNALS:
    void entriesChanged();

private:
    std::optional<QString> m_filePath;
    QList<Entry> m_entries;
};
