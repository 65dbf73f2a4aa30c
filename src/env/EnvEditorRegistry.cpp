#include "env/EnvEditorRegistry.h"

#include <QDir>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

// "/p/./.env" and "/p//.env" name the file of "/p/.env": one file, one session.
QString modelKey(const QString& path)
{
    return QDir::cleanPath(path);
}

} // namespace

EnvEditorRegistry::EnvEditorRegistry(QString backupRoot, QObject* parent)
    : QObject(parent)
    , m_backupRoot(std::move(backupRoot))
{
}

EnvEditorRegistry::~EnvEditorRegistry() = default;

EnvEditorModel* EnvEditorRegistry::model(const QString& appID, const EditableEnvFile& file)
{
    const QString key = modelKey(file.url);
    if (const auto found = m_models.find(key); found != m_models.end())
        return found->second.get();
    auto created = std::make_unique<EnvEditorModel>(appID, file, m_backupRoot);
    created->reload();
    created->startWatching();
    // The connection ends with the registry: a save after it is gone counts nothing.
    connect(created.get(), &EnvEditorModel::saved, this, &EnvEditorRegistry::incrementRevision);
    return m_models.emplace(key, std::move(created)).first->second.get();
}

EnvEditorModel* EnvEditorRegistry::existingModel(const QString& path) const
{
    const auto found = m_models.find(modelKey(path));
    return found == m_models.end() ? nullptr : found->second.get();
}

void EnvEditorRegistry::noteExternalWrite(const QString& path)
{
    incrementRevision();
    if (EnvEditorModel* written = existingModel(path))
        written->fileChanged();
}

QList<EnvEditorModel*> EnvEditorRegistry::unsavedModels(const std::optional<QString>& appID) const
{
    QList<EnvEditorModel*> unsaved;
    for (const auto& [path, candidate] : m_models) {
        if (candidate->hasUnsavedChanges() && (!appID || candidate->appID() == *appID))
            unsaved.append(candidate.get());
    }
    std::stable_sort(unsaved.begin(), unsaved.end(),
                     [](const EnvEditorModel* left, const EnvEditorModel* right) {
                         return left->file().name < right->file().name;
                     });
    return unsaved;
}

UnsavedEnvPrompt EnvEditorRegistry::quitPrompt(const QList<EnvEditorModel*>& unsaved)
{
    QStringList names;
    for (const EnvEditorModel* model : unsaved)
        names.append(model->file().name);
    return {
        QStringLiteral("Salvare le modifiche ai file .env prima di uscire?"),
        QStringLiteral("Modifiche non salvate in: ") + names.join(QStringLiteral(", ")),
        {
            {QStringLiteral("Salva"), UnsavedEnvChoice::save, true, false},
            {QStringLiteral("Annulla"), UnsavedEnvChoice::cancel, false, false},
            {QStringLiteral("Non salvare"), UnsavedEnvChoice::discard, false, true},
        },
    };
}

QCoro::Task<bool> EnvEditorRegistry::confirmQuit(UnsavedEnvPrompter& prompter)
{
    const QList<EnvEditorModel*> unsaved = unsavedModels();
    if (unsaved.isEmpty())
        co_return true;
    const QPointer<EnvEditorRegistry> self(this);
    const UnsavedEnvChoice choice = co_await prompter.ask(quitPrompt(unsaved));
    if (choice == UnsavedEnvChoice::cancel)
        co_return false;
    // The sessions belong to the registry: while it lives, so do they.
    if (choice == UnsavedEnvChoice::save && self) {
        for (EnvEditorModel* model : unsaved) {
            if (!model->hasUnsavedChanges())
                continue;
            // A session that cannot be saved keeps its edits; it does not hold the quit back.
            [[maybe_unused]] const auto result = model->save(false);
        }
    }
    co_return true;
}

void EnvEditorRegistry::incrementRevision()
{
    ++m_revision;
    Q_EMIT revisionChanged(m_revision);
}
