#include "env/EnvEditorModel.h"

#include "core/JSONFile.h"
#include "env/EnvSyntax.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <algorithm>
#include <ranges>
#include <utility>

EnvEditorModel::EnvEditorModel(QString appID, EditableEnvFile file, const QString& backupRoot,
                               QObject* parent)
    : QObject(parent)
    , m_appID(std::move(appID))
    , m_file(std::move(file))
    , m_store(m_file.url, QDir(backupRoot).filePath(m_appID))
{}

EnvEditorModel::~EnvEditorModel() = default;

void EnvEditorModel::startWatching()
{
    if (m_watcher)
        return;
    // The watcher dies with this model; the weak hold only guards a report already on its way.
    m_watcher = std::make_unique<EnvFileWatcher>(m_file.url, [model = QPointer(this)] {
        if (model)
            model->fileChanged();
    });
    connect(m_watcher.get(), &EnvFileWatcher::errorChanged, this,
            &EnvEditorModel::watchErrorChanged);
    if (m_watcher->error())
        Q_EMIT watchErrorChanged();
}

std::optional<FileWatchError> EnvEditorModel::watchError() const
{
    return m_watcher ? m_watcher->error() : std::nullopt;
}

void EnvEditorModel::reload()
{
    State next = withoutPendingChanges();
    next.changedOnDisk = false;
    if (auto loaded = m_store.load()) {
        next.document = std::move(loaded->document);
        next.exists = loaded->hash.has_value();
        next.hash = std::move(loaded->hash);
        next.loadError.reset();
    } else {
        next.loadError = loaded.error().description();
    }
    commit(std::move(next));
}

void EnvEditorModel::fileChanged()
{
    std::optional<QString> diskHash;
    if (QFileInfo::exists(m_file.url)) {
        const auto bytes = JSONFile::readAll(m_file.url);
        if (!bytes)
            return; // the next event tries again
        diskHash = EnvStore::contentHash(*bytes);
    }
    if (diskHash == m_state.hash)
        return;
    if (!hasUnsavedChanges()) {
        reload();
        return;
    }
    State next = m_state;
    next.changedOnDisk = true;
    commit(std::move(next));
}

bool EnvEditorModel::hasUnsavedChanges() const
{
    return !m_state.edits.isEmpty() || !m_state.deletions.empty() || !m_state.additions.isEmpty();
}

std::optional<QString> EnvEditorModel::documentValue(qsizetype index) const
{
    const auto& lines = m_state.document.lines();
    if (index < 0 || index >= lines.size())
        return std::nullopt;
    const EnvLine& line = lines[index].content;
    if (const auto* entry = std::get_if<EnvEntry>(&line))
        return entry->value();
    if (const auto* multiline = std::get_if<EnvMultiline>(&line))
        return multiline->value;
    return std::nullopt;
}

std::optional<QString> EnvEditorModel::displayValue(qsizetype index) const
{
    if (const auto edit = m_state.edits.constFind(index); edit != m_state.edits.cend())
        return *edit;
    return documentValue(index);
}

void EnvEditorModel::setValue(const QString& value, qsizetype index)
{
    State next = m_state;
    if (documentValue(index) == value)
        next.edits.remove(index);
    else
        next.edits.insert(index, value);
    commit(std::move(next));
}

void EnvEditorModel::markDeleted(qsizetype index)
{
    State next = m_state;
    next.deletions.insert(index);
    commit(std::move(next));
}

void EnvEditorModel::unmarkDeleted(qsizetype index)
{
    State next = m_state;
    next.deletions.erase(index);
    commit(std::move(next));
}

std::expected<void, EnvEditError> EnvEditorModel::validateNewKey(const QString& key) const
{
    if (!isValidKey(key))
        return std::unexpected(EnvEditError::invalidKey(key));
    const auto& lines = m_state.document.lines();
    for (qsizetype index = 0; index < lines.size(); ++index) {
        if (lineKey(lines[index].content) == QStringView(key) && !isMarkedDeleted(index))
            return std::unexpected(EnvEditError::duplicateKey(key));
    }
    if (std::ranges::any_of(m_state.additions,
                            [&](const NewVariable& addition) { return addition.key == key; }))
        return std::unexpected(EnvEditError::duplicateKey(key));
    return {};
}

std::expected<QUuid, EnvEditError> EnvEditorModel::addVariable(const QString& key,
                                                               const QString& value)
{
    if (auto valid = validateNewKey(key); !valid)
        return std::unexpected(valid.error());
    if (auto encoded = encodeValue(value, EnvQuote::none); !encoded)
        return std::unexpected(encoded.error());
    State next = m_state;
    const QUuid id = QUuid::createUuid();
    next.additions.append({id, key, value});
    commit(std::move(next));
    return id;
}

void EnvEditorModel::setAdditionValue(const QUuid& id, const QString& value)
{
    State next = m_state;
    for (NewVariable& addition : next.additions) {
        if (addition.id == id)
            addition.value = value;
    }
    commit(std::move(next));
}

void EnvEditorModel::removeAddition(const QUuid& id)
{
    State next = m_state;
    next.additions.removeIf([&](const NewVariable& addition) { return addition.id == id; });
    commit(std::move(next));
}

void EnvEditorModel::discardChanges()
{
    commit(withoutPendingChanges());
}

EnvEditorModel::State EnvEditorModel::withoutPendingChanges() const
{
    State next = m_state;
    next.edits.clear();
    next.deletions.clear();
    next.additions.clear();
    return next;
}

std::expected<void, EnvSaveError> EnvEditorModel::save(bool force)
{
    EnvDocument copy = m_state.document;
    for (const auto& [index, value] : m_state.edits.asKeyValueRange()) {
        if (isMarkedDeleted(index))
            continue;
        if (auto edited = copy.setValue(index, value); !edited)
            return std::unexpected(edited.error());
    }
    // From the last line up, so that every index still names the line it was marked on.
    for (const qsizetype index : std::views::reverse(m_state.deletions)) {
        if (auto removed = copy.removeEntry(index); !removed)
            return std::unexpected(removed.error());
    }
    // After the deletions, so that a variable can be removed and added again in one save.
    for (const NewVariable& addition : m_state.additions) {
        if (auto added = copy.addVariable(addition.key, addition.value); !added)
            return std::unexpected(added.error());
    }
    auto written = m_store.write(copy, m_state.hash, force);
    if (!written)
        return std::unexpected(written.error());

    State next = withoutPendingChanges();
    next.changedOnDisk = false;
    next.document = std::move(written->document);
    next.hash = std::move(written->hash);
    next.exists = true;
    commit(std::move(next));
    Q_EMIT saved();
    return {};
}

void EnvEditorModel::commit(State next)
{
    State previous = std::exchange(m_state, std::move(next));
    bool any = false;
    const auto announce = [&](bool differs, void (EnvEditorModel::*signal)()) {
        if (!differs)
            return;
        any = true;
        Q_EMIT(this->*signal)();
    };
    announce(previous.document != m_state.document, &EnvEditorModel::documentChanged);
    announce(previous.exists != m_state.exists, &EnvEditorModel::existsChanged);
    announce(previous.edits != m_state.edits, &EnvEditorModel::editsChanged);
    announce(previous.deletions != m_state.deletions, &EnvEditorModel::deletionsChanged);
    announce(previous.additions != m_state.additions, &EnvEditorModel::additionsChanged);
    announce(previous.changedOnDisk != m_state.changedOnDisk,
             &EnvEditorModel::changedOnDiskChanged);
    announce(previous.loadError != m_state.loadError, &EnvEditorModel::loadErrorChanged);
    announce(previous.hash != m_state.hash, &EnvEditorModel::hashChanged);
    if (any)
        Q_EMIT changed();
}
