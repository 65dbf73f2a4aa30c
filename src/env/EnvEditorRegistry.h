#pragma once

#include "core/Prompter.h"
#include "env/EditableEnvFile.h"
#include "env/EnvEditorModel.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>

// The editing sessions of every .env file, one per file for the life of the application and
// shared by every window and by the agent service, so that an agent's write and the user's
// unsaved edits meet in one place. Counts saves and reported writes in revision(), which views
// watch to recompute what depends on .env values. Main thread only.
class EnvEditorRegistry : public QObject
{
    Q_OBJECT

public:
    // Backups of an app's files go into backupRoot joined with the app's id (in the application,
    // Paths::envBackupRoot()).
    explicit EnvEditorRegistry(QString backupRoot, QObject* parent = nullptr);
    ~EnvEditorRegistry() override;

    [[nodiscard]] const QString& backupRoot() const { return m_backupRoot; }
    [[nodiscard]] qint64 revision() const { return m_revision; }

    // The session of the file, created, read and watched on the first request. Two apps naming
    // the same file share it; the first requester's id names its backup folder. The registry
    // owns it.
    [[nodiscard]] EnvEditorModel* model(const QString& appID, const EditableEnvFile& file);
    // The session of a path, if one was created.
    [[nodiscard]] EnvEditorModel* existingModel(const QString& path) const;

    // Called after another part of the application wrote the file: counts a revision and lets
    // the session react at once rather than after the watcher's delay (reload when clean,
    // changedOnDisk when dirty).
    void noteExternalWrite(const QString& path);

    // Sessions with pending changes, of one app or of all, sorted by file name.
    [[nodiscard]] QList<EnvEditorModel*>
    unsavedModels(const std::optional<QString>& appID = std::nullopt) const;

    // The question before quitting: true when the quit may go on. Asks only when something is
    // unsaved; "Salva" saves every such session and goes on even when a save fails, "Annulla"
    // or closing the question keeps the program running, "Non salvare" goes on. The prompter
    // must outlive the question.
    [[nodiscard]] QCoro::Task<bool> confirmQuit(Prompter& prompter);

    // The question confirmQuit() asks about these sessions: the buttons "Salva" (the default),
    // "Annulla" and "Non salvare" (the destructive one), in this order.
    [[nodiscard]] static Prompt quitPrompt(const QList<EnvEditorModel*>& unsaved);

Q_SIGNALS:
    void revisionChanged(qint64 revision);

private:
    void incrementRevision();

    QString m_backupRoot;
    qint64 m_revision = 0;
    std::map<QString, std::unique_ptr<EnvEditorModel>> m_models;
};
