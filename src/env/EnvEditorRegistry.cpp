#include "env/EnvEditorRegistry.h"

#include <QDir>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace {

// The buttons of the question before quitting, by position.
constexpr qsizetype saveButton = 0;
constexpr qsizetype discardButton = 2;

// "/p/./.env" and "/p//.env" name the file of "/p/.env": one file, one session.
QString modelKey(const QString& path)
{
    return QDir::cleanPath(path);
}

} // namespace

EnvEditorRegistry::EnvEditorRegistry(QString backupRoot, QObject* parent)
    : QObject(parent)
    , m_backupRoot(std::move(backupRoot))
{}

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

Prompt EnvEditorRegistry::quitPrompt(const QList<EnvEditorModel*>& unsaved)
{
    QStringList names;
    for (const EnvEditorModel* model : unsaved)
        names.append(model->file().name);
    Prompt prompt;
    prompt.message = QStringLiteral("Salvare le modifiche ai file .env prima di uscire?");
    prompt.informativeText =
        QStringLiteral("Modifiche non salvate in: ") + names.join(QStringLiteral(", "));
    prompt.buttons = {QStringLiteral("Salva"), QStringLiteral("Annulla"),
                      QStringLiteral("Non salvare")};
    prompt.defaultButton = saveButton;
    prompt.destructiveButton = discardButton;
    return prompt;
}

QCoro::Task<bool> EnvEditorRegistry::confirmQuit(Prompter& prompter)
{
    const QList<EnvEditorModel*> unsaved = unsavedModels();
    if (unsaved.isEmpty())
        co_return true;
    // Held weakly: nothing below may touch a session that went away while the user decided.
    QList<QPointer<EnvEditorModel>> sessions;
    for (EnvEditorModel* model : unsaved)
        sessions.append(model);
    const Prompt prompt = quitPrompt(unsaved);
    const PromptAnswer choice = co_await prompter.ask(prompt);
    if (choice != saveButton && choice != discardButton)
        co_return false;
    if (choice == saveButton) {
        for (const QPointer<EnvEditorModel>& model : std::as_const(sessions)) {
            if (!model || !model->hasUnsavedChanges())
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
