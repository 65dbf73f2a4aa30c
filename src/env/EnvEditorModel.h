#pragma once

#include "env/EditableEnvFile.h"
#include "env/EnvDocument.h"
#include "env/EnvEditError.h"
#include "env/EnvFileWatcher.h"
#include "env/EnvLoadError.h"
#include "env/EnvStore.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>
#include <expected>
#include <memory>
#include <optional>
#include <set>

// The editing session of one .env file: the document as last read or saved, the user's pending
// changes, and what the editor shows about the file. Nothing reaches the disk until save(), which
// applies every pending change to a copy of the document and writes it through the store, so a
// failed save leaves the session exactly as it was. Main thread only.
class EnvEditorModel : public QObject
{
    Q_OBJECT

public:
    // A variable waiting to be appended at the next save.
    struct NewVariable
    {
        // Identifies the pending addition in lists; the key may be shared with a deleted line.
        QUuid id;
        QString key;
        QString value;
        bool operator==(const NewVariable&) const = default;
    };

    // Starts with the empty document of a missing file and no pending changes; call reload() to
    // read the file. Backups go into backupRoot joined with the app's id.
    EnvEditorModel(QString appID, EditableEnvFile file, const QString& backupRoot,
                   QObject* parent = nullptr);
    ~EnvEditorModel() override;

    [[nodiscard]] const QString& appID() const { return m_appID; }
    [[nodiscard]] const EditableEnvFile& file() const { return m_file; }
    [[nodiscard]] const EnvStore& store() const { return m_store; }

    [[nodiscard]] const EnvDocument& document() const { return m_state.document; }
    [[nodiscard]] bool exists() const { return m_state.exists; }
    // Line index to the value typed for it.
    [[nodiscard]] const QMap<qsizetype, QString>& edits() const { return m_state.edits; }
    [[nodiscard]] const std::set<qsizetype>& deletions() const { return m_state.deletions; }
    [[nodiscard]] const QList<NewVariable>& additions() const { return m_state.additions; }
    // Another program changed the file while changes were pending.
    [[nodiscard]] bool changedOnDisk() const { return m_state.changedOnDisk; }
    // The message of the last failed read.
    [[nodiscard]] const std::optional<QString>& loadError() const { return m_state.loadError; }
    // Content hash of the bytes the document was read from or written as; none for a missing file.
    [[nodiscard]] const std::optional<QString>& hash() const { return m_state.hash; }
    [[nodiscard]] bool isWatching() const { return m_watcher != nullptr; }
    // Why changes made by other programs are not followed in full: a system limit refused the
    // watch (see EnvFileWatcher::error()). The editor says so, as the user would otherwise trust
    // a view that no longer follows the file.
    [[nodiscard]] std::optional<FileWatchError> watchError() const;

    // Starts following changes that other programs make to the file (see fileChanged()).
    void startWatching();

    // Reads the file again, dropping every pending change. A read failure or bytes that are not
    // UTF-8 become loadError and keep the document, hash and existence last known.
    void reload();
    // Reacts to a change on disk: nothing when the bytes are still those last read or written
    // (the session's own saves), a reload while nothing is pending, otherwise changedOnDisk.
    void fileChanged();

    [[nodiscard]] bool hasUnsavedChanges() const;
    [[nodiscard]] bool hasEdit(qsizetype index) const { return m_state.edits.contains(index); }
    [[nodiscard]] bool isMarkedDeleted(qsizetype index) const
    {
        return m_state.deletions.contains(index);
    }
    // The pending edit of the line, else its value in the document; none for lines without one.
    [[nodiscard]] std::optional<QString> displayValue(qsizetype index) const;

    // Typing the document's own value back removes the edit. Lines that cannot take the value
    // are refused at save time.
    void setValue(const QString& value, qsizetype index);
    // A marked line keeps its pending edit, ignored while the mark stands.
    void markDeleted(qsizetype index);
    void unmarkDeleted(qsizetype index);

    // Refuses an invalid name, and a name that a line not marked for deletion or a pending
    // addition already defines.
    [[nodiscard]] std::expected<void, EnvEditError> validateNewKey(const QString& key) const;
    // Queues a new variable after validateNewKey() and a check that the value fits on one line;
    // returns the id of the pending addition.
    [[nodiscard]] std::expected<QUuid, EnvEditError> addVariable(const QString& key,
                                                                 const QString& value);
    // Changes the value of a pending addition (the editor binds a field to it); line breaks are
    // refused at save time.
    void setAdditionValue(const QUuid& id, const QString& value);
    void removeAddition(const QUuid& id);
    // Empties edits, deletions and additions.
    void discardChanges();

    // Applies edits (ascending, skipping lines marked for deletion), deletions (descending) and
    // additions (in order) to a copy of the document and writes it. Without force a file changed
    // by another program since the last read fails with the store's conflict. On failure nothing
    // of the session changes.
    [[nodiscard]] std::expected<void, EnvSaveError> save(bool force);

Q_SIGNALS:
    void documentChanged();
    void existsChanged();
    void editsChanged();
    void deletionsChanged();
    void additionsChanged();
    void changedOnDiskChanged();
    void loadErrorChanged();
    void hashChanged();
    // Once after every operation that changed any of the members above.
    void changed();
    // After every successful save, once the session shows the written file.
    void saved();
    // Apart from the session's state: the watch of the file failed or came back.
    void watchErrorChanged();

private:
    struct State
    {
        EnvDocument document;
        bool exists = false;
        QMap<qsizetype, QString> edits;
        std::set<qsizetype> deletions;
        QList<NewVariable> additions;
        bool changedOnDisk = false;
        std::optional<QString> loadError;
        std::optional<QString> hash;
    };

    // The line's value in the document, ignoring pending edits.
    [[nodiscard]] std::optional<QString> documentValue(qsizetype index) const;
    // Takes the new state and tells observers about each member that really changed.
    void commit(State next);
    [[nodiscard]] State withoutPendingChanges() const;

    QString m_appID;
    EditableEnvFile m_file;
    EnvStore m_store;
    State m_state;
    std::unique_ptr<EnvFileWatcher> m_watcher;
};
