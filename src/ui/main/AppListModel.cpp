/*
 * Lists the registry's apps, rebuilding everything by reset whenever the store reports a change.
 * Alongside each entry it keeps its row by id and its folded name and folder for filtering. It
 * watches each listed app's process, so a status change updates that row and the count of stopping
 * apps. Address changes refresh only the resolution of the affected row. Drags carry app ids
 * joined by newlines under the model's own MIME type.
 */
#include "ui/main/AppListModel.h"

#include "core/AppStore.h"
#include "core/ProcessManager.h"
#include "env/AppAddresses.h"
#include "ui/components/StatusLook.h"

#include <QMimeData>

#include <algorithm>

AppListModel::AppListModel(AppStore* store, ProcessManager* processManager, AppAddresses* addresses,
                           QObject* parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_processManager(processManager)
    , m_addresses(addresses)
{
    connect(store, &AppStore::appsChanged, this, &AppListModel::reload);
    if (addresses)
        connect(addresses, &AppAddresses::addressChanged, this, &AppListModel::addressChanged);
    reload();
}

int AppListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_apps.size());
}

QVariant AppListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_apps.size())
        return {};
    const AppEntry& entry = m_apps.at(index.row());
    // An app with no watched process, or whose process object is gone, reads as stopped.
    const auto status = [&] {
        const QPointer<AppProcess> process = m_watched.value(entry.id);
        return process ? process->status() : AppProcess::Status::stopped();
    };
    switch (role) {
    case Qt::DisplayRole:
        return entry.name;
    case Qt::AccessibleTextRole:
        return entry.name + QStringLiteral(", ") + StatusLook::text(status());
    case Qt::AccessibleDescriptionRole:
        return entry.folder;
    case IDRole:
        return entry.id;
    case EntryRole:
        return QVariant::fromValue(entry);
    case StatusRole:
        return QVariant::fromValue(status());
    case ResolutionRole:
        // No address service or no known address both give an invalid variant.
        if (const std::optional<URLResolution> value = resolution(entry.id))
            return QVariant::fromValue(*value);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags AppListModel::flags(const QModelIndex& index) const
{
    // Rows are dropped between, never onto one another.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
           | Qt::ItemNeverHasChildren;
}

Qt::DropActions AppListModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

QStringList AppListModel::mimeTypes() const
{
    return {QString::fromLatin1(mimeType)};
}

QMimeData* AppListModel::mimeData(const QModelIndexList& indexes) const
{
    QList<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid() && index.row() < m_apps.size())
            rows.append(index.row());
    }
    // A selection can list the same row more than once. For example, rows 3, 1, 3 give the ids of
    // rows 1 and 3 in that order.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList ids;
    for (const int row : std::as_const(rows))
        ids.append(m_apps.at(row).id);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(mimeType), ids.join(QLatin1Char('\n')).toUtf8());
    return data;
}

QStringList AppListModel::appIDs(const QMimeData* data)
{
    if (!data || !data->hasFormat(QString::fromLatin1(mimeType)))
        return {};
    // Null data or another format gives an empty list, and empty segments are skipped, so no empty
    // id comes back.
    return QString::fromUtf8(data->data(QString::fromLatin1(mimeType)))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int AppListModel::rowOf(const QString& appID) const
{
    // Gives -1 for an id not in the list, which callers check before building an index.
    return m_rows.value(appID, -1);
}

std::optional<URLResolution> AppListModel::resolution(const QString& appID) const
{
    return m_addresses ? m_addresses->address(appID) : std::nullopt;
}

bool AppListModel::matches(int row, const QString& foldedText) const
{
    if (row < 0 || row >= m_searchTexts.size())
        return false;
    // `foldedText` must already be folded, since the stored texts are.
    const auto& [name, folder] = m_searchTexts.at(row);
    return name.contains(foldedText) || folder.contains(foldedText);
}

QString AppListModel::folded(const QString& text)
{
    // Compatibility decomposition splits letters from their accents, and the accent marks are then
    // dropped before case folding. For example, "Café" becomes "Cafe" plus a combining acute, and
    // finally "cafe".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        const QChar::Category category = character.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
            && category != QChar::Mark_Enclosing)
            result.append(character);
    }
    return result.toCaseFolded();
}

void AppListModel::reload()
{
    beginResetModel();
    // Without a store the list is empty.
    m_apps = m_store ? m_store->apps() : QList<AppEntry>();
    m_rows.clear();
    m_searchTexts.clear();
    m_searchTexts.reserve(m_apps.size());
    for (qsizetype row = 0; row < m_apps.size(); ++row) {
        const AppEntry& entry = m_apps.at(row);
        m_rows.insert(entry.id, static_cast<int>(row));
        // Filled in row order, so `m_searchTexts` stays parallel to `m_apps` for `matches`.
        m_searchTexts.append({folded(entry.name), folded(entry.folder)});
    }
    watchProcesses();
    endResetModel();
    // Counted after the reset ends, so a listener of `hasStoppingAppsChanged` sees the new rows.
    recountStopping();
}

void AppListModel::watchProcesses()
{
    for (auto it = m_watched.begin(); it != m_watched.end();) {
        // Watches of apps no longer listed go away, and their process signals are disconnected
        // from this model.
        if (m_rows.contains(it.key())) {
            ++it;
            continue;
        }
        if (it.value())
            disconnect(it.value(), nullptr, this, nullptr);
        it = m_watched.erase(it);
    }
    if (!m_processManager)
        return;
    for (const AppEntry& entry : std::as_const(m_apps)) {
        // A live watch is kept to avoid a second connection. A null one, whose process is gone, is
        // fetched and connected again.
        if (m_watched.value(entry.id))
            continue;
        AppProcess* process = m_processManager->process(entry.id);
        m_watched.insert(entry.id, process);
        const QString id = entry.id;
        // The id is captured rather than the row, because rows shift on every reload.
        connect(process, &AppProcess::statusChanged, this, [this, id] { statusChanged(id); });
    }
}

void AppListModel::statusChanged(const QString& appID)
{
    const int row = rowOf(appID);
    if (row >= 0) {
        const QModelIndex changed = index(row);
        Q_EMIT dataChanged(changed, changed, {StatusRole, Qt::AccessibleTextRole});
    }
    recountStopping();
}

void AppListModel::recountStopping()
{
    const int before = m_stoppingCount;
    m_stoppingCount = 0;
    for (const QPointer<AppProcess>& process : std::as_const(m_watched)) {
        if (process && process->status().kind == AppProcess::Status::Kind::stopping)
            ++m_stoppingCount;
    }
    // Emits only when the count crosses zero. For example, 1 to 2 stays silent, while 1 to 0 emits
    // false.
    if ((before > 0) != (m_stoppingCount > 0))
        Q_EMIT hasStoppingAppsChanged(m_stoppingCount > 0);
}

void AppListModel::addressChanged(const QString& appID)
{
    const int row = rowOf(appID);
    // Addresses of apps not listed are ignored.
    if (row < 0)
        return;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {ResolutionRole});
}
