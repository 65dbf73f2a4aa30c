#pragma once

#include "core/AppEntry.h"
#include "core/AppStoreError.h"

#include <QList>
#include <QObject>
#include <QString>

#include <expected>
#include <optional>

// The persistent, ordered list of registered apps in apps.json. Lives on the main thread; reads
// and writes are synchronous. The list in memory only ever takes a value that was read from, or
// successfully written to, the file.
class AppStore : public QObject
{
    Q_OBJECT

public:
    // A key of an entry that the file holds in a form the program cannot use; the entry is kept
    // with the key's default.
    struct SetAsideKey
    {
        QString appID;
        QString name;
        // A sentence in the user's words.
        QString reason;
        bool operator==(const SetAsideKey&) const = default;
    };

    explicit AppStore(QString filePath, QObject* parent = nullptr);

    [[nodiscard]] const QList<AppEntry>& apps() const { return m_apps; }
    // The entry with exactly this id, as it is now.
    [[nodiscard]] std::optional<AppEntry> find(const QString& id) const;
    [[nodiscard]] const QString& filePath() const { return m_filePath; }
    [[nodiscard]] bool hasLoaded() const { return m_hasLoaded; }
    // What the last load of the file set aside.
    [[nodiscard]] const QList<SetAsideKey>& setAside() const { return m_setAside; }

    // Replaces the list with the file's content; a missing file is an empty list. On failure the
    // list keeps its previous value and the file is left alone.
    [[nodiscard]] std::expected<void, AppStoreError> load();

    // The normalised entry, or the first rule it breaks. Stores nothing; the id is kept as given.
    [[nodiscard]] std::expected<AppEntry, AppStoreError> validate(const AppEntry& entry) const;

    // Validates, assigns a fresh identifier made from the name (the given id is ignored), appends
    // and saves.
    [[nodiscard]] std::expected<AppEntry, AppStoreError> add(const AppEntry& entry);
    // Replaces the entry with the same id, in place, by the validated entry, and saves.
    [[nodiscard]] std::expected<AppEntry, AppStoreError> update(const AppEntry& entry);
    [[nodiscard]] std::expected<void, AppStoreError> remove(const QString& id);
    // Moves the entries at the given positions, in their relative order, before the entry that
    // was at destination (count means the end), then saves. Positions out of range are ignored.
    [[nodiscard]] std::expected<void, AppStoreError> move(QList<int> positions, int destination);

    // An identifier for the name that no entry of existing has: the name folded to ASCII words
    // joined by "-" ("app" when nothing is left), then "-2", "-3", ... on collision.
    [[nodiscard]] static QString makeIdentifier(const QString& name,
                                                const QList<AppEntry>& existing);

Q_SIGNALS:
    void appsChanged();
    void hasLoadedChanged();
    void setAsideChanged();

private:
    [[nodiscard]] std::expected<void, AppStoreError> save(const QList<AppEntry>& apps);
    void setApps(const QList<AppEntry>& apps);
    void setSetAside(const QList<SetAsideKey>& setAside);
    void markLoaded();

    QString m_filePath;
    QList<AppEntry> m_apps;
    QList<SetAsideKey> m_setAside;
    bool m_hasLoaded = false;
};
