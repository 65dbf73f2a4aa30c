/*
 * Keeps one PortWarningWatch per app id for a list's rows, each row remembering its last status
 * and resolution so its watch can restart when the list comes back on screen. update creates or
 * refreshes a row, setWatching starts or stops every watch together, and retain deletes the rows
 * of ids no longer listed. Each watch's labelChanged is passed on with its app id.
 */
#include "ui/components/PortWarningRows.h"

#include "core/AppStore.h"
#include "core/PortWatch.h"
#include "core/ProcessManager.h"
#include "ui/components/PortWarningWatch.h"

PortWarningRows::PortWarningRows(PortWatch* portWatch, ProcessManager* processManager,
                                 AppStore* store, QObject* parent)
    : QObject(parent)
    , m_portWatch(portWatch)
    , m_processManager(processManager)
    , m_store(store)
{}

void PortWarningRows::setWatching(bool watching)
{
    if (m_watching == watching)
        return;
    m_watching = watching;
    // as_const keeps the loop from detaching the hash.
    for (const Row& row : std::as_const(m_rows)) {
        if (watching)
            row.watch->restart(row.status, row.resolution);
        else
            row.watch->stop();
    }
}

void PortWarningRows::update(const QString& appID, AppProcess::Status status,
                             const std::optional<URLResolution>& resolution)
{
    auto found = m_rows.find(appID);
    if (found == m_rows.end()) {
        // Parented to this object, so it is freed with it unless retain deletes it first.
        auto* watch = new PortWarningWatch(appID, m_portWatch, m_processManager, m_store, this);
        connect(watch, &PortWarningWatch::labelChanged, this,
                [this, appID] { Q_EMIT labelChanged(appID); });
        found = m_rows.insert(appID, Row{watch, status, resolution});
    } else {
        // Every change of any row reaches every row: only a real change restarts a watch.
        if (found->status == status && found->resolution == resolution)
            return;
        found->status = status;
        found->resolution = resolution;
    }
    // Off screen the values are only stored; setWatching(true) restarts from them.
    if (m_watching)
        found->watch->restart(status, resolution);
}

void PortWarningRows::retain(const QSet<QString>& appIDs)
{
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (appIDs.contains(it.key())) {
            ++it;
            continue;
        }
        // The row owns its watch, so it is deleted before the entry is erased.
        delete it->watch;
        it = m_rows.erase(it);
    }
}

std::optional<PortWarningLabel> PortWarningRows::label(const QString& appID) const
{
    const auto found = m_rows.constFind(appID);
    // An unknown id has no label.
    if (found == m_rows.cend())
        return std::nullopt;
    return found->watch->label();
}
