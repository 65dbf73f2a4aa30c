#include "env/AppAddresses.h"

#include "core/AppProcess.h"
#include "core/AppStore.h"
#include "core/ProcessManager.h"
#include "env/EnvDiscovery.h"
#include "env/EnvEditorRegistry.h"

#include <QCoro/QCoroFuture>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

// Reads .env files: runs off the main thread.
QList<std::optional<URLResolution>> resolveAll(const QList<AppEntry>& entries)
{
    QList<std::optional<URLResolution>> results;
    results.reserve(entries.size());
    for (const AppEntry& entry : entries)
        results.append(appURLResolution(entry));
    return results;
}

} // namespace

AppAddresses::AppAddresses(AppStore* store, EnvEditorRegistry* envEditors,
                           ProcessManager* processManager, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_processManager(processManager)
{
    if (store)
        connect(store, &AppStore::appsChanged, this, &AppAddresses::followStore);
    if (envEditors)
        connect(envEditors, &EnvEditorRegistry::revisionChanged, this,
                &AppAddresses::invalidateAll);
    followStore();
}

std::optional<URLResolution> AppAddresses::address(const QString& appID) const
{
    const auto found = m_records.constFind(appID);
    return found == m_records.cend() ? std::nullopt : found->address;
}

bool AppAddresses::isSettled() const
{
    for (const Record& record : m_records) {
        if (record.resolved != record.wanted)
            return false;
    }
    return true;
}

void AppAddresses::followStore()
{
    const QList<AppEntry> apps = m_store ? m_store->apps() : QList<AppEntry>();
    QStringList changed;
    QSet<QString> registered;
    for (const AppEntry& entry : apps) {
        registered.insert(entry.id);
        auto found = m_records.find(entry.id);
        if (found == m_records.end()) {
            Record record;
            record.entry = entry;
            found = m_records.insert(entry.id, record);
            if (m_processManager) {
                found->process = m_processManager->process(entry.id);
                connect(found->process, &AppProcess::statusChanged, this,
                        [this, id = entry.id] { invalidate(id); });
            }
        } else if (found->entry != entry) {
            found->entry = entry;
        } else {
            continue;
        }
        if (invalidate(*found))
            changed.append(entry.id);
    }
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (registered.contains(it.key())) {
            ++it;
            continue;
        }
        if (it->process)
            disconnect(it->process, nullptr, this, nullptr);
        if (it->address)
            changed.append(it.key());
        it = m_records.erase(it);
    }
    for (const QString& appID : std::as_const(changed))
        Q_EMIT addressChanged(appID);
}

bool AppAddresses::invalidate(Record& record)
{
    ++record.wanted;
    if (record.entry.url) {
        schedule();
        return false;
    }
    // Nothing to read: an app without a template has no address.
    record.resolved = record.wanted;
    return std::exchange(record.address, std::nullopt).has_value();
}

void AppAddresses::invalidate(const QString& appID)
{
    const auto found = m_records.find(appID);
    if (found != m_records.end() && invalidate(*found))
        Q_EMIT addressChanged(appID);
}

void AppAddresses::invalidateAll()
{
    // Apps without a template have no address to change.
    for (Record& record : m_records)
        static_cast<void>(invalidate(record));
}

void AppAddresses::schedule()
{
    // A batch under way looks for what changed meanwhile when it lands.
    if (m_scheduled || m_resolving)
        return;
    m_scheduled = true;
    // On the next turn of the event loop: the changes made until then share one batch.
    QMetaObject::invokeMethod(this, &AppAddresses::startBatch, Qt::QueuedConnection);
}

void AppAddresses::startBatch()
{
    m_scheduled = false;
    QList<Request> requests;
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        if (it->resolved != it->wanted)
            requests.append({it.key(), it->entry, it->wanted});
    }
    if (requests.isEmpty())
        return;
    m_resolving = true;
    static_cast<void>(resolve(std::move(requests)));
}

QCoro::Task<> AppAddresses::resolve(QList<Request> requests)
{
    const QPointer<AppAddresses> self(this);
    QList<AppEntry> entries;
    entries.reserve(requests.size());
    for (const Request& request : std::as_const(requests))
        entries.append(request.entry);
    // Awaited as a named value: g++ 12 may destroy a non-trivial temporary of an awaited
    // expression twice.
    QFuture<QList<std::optional<URLResolution>>> resolving =
        QtConcurrent::run(&resolveAll, std::move(entries));
    const QList<std::optional<URLResolution>> results = co_await resolving;
    if (!self)
        co_return;
    m_resolving = false;
    QStringList changed;
    for (qsizetype i = 0; i < requests.size(); ++i) {
        const Request& request = requests.at(i);
        const auto found = m_records.find(request.appID);
        // Kept only while it still answers for the app's latest change.
        if (found == m_records.end() || found->wanted != request.wanted)
            continue;
        found->resolved = request.wanted;
        if (found->address != results.at(i)) {
            found->address = results.at(i);
            changed.append(request.appID);
        }
    }
    if (!isSettled())
        schedule();
    for (const QString& appID : std::as_const(changed))
        Q_EMIT addressChanged(appID);
}
