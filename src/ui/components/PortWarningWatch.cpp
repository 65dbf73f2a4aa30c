/*
 * Decides, for one app, whether another process holds the app's local port. restart derives the
 * port from the address through PortDecisions, subscribes to PortWatch for it and keeps the
 * handle. Each answer goes through found, which judges the owners against the running process
 * groups. setConflict emits labelChanged only on a real change, and label builds what is shown,
 * turning another app's id into its name through the store.
 */
#include "ui/components/PortWarningWatch.h"

#include "core/AppStore.h"
#include "core/PortDecisions.h"
#include "core/PortGuard.h"
#include "core/ProcessManager.h"

#include <utility>

PortWarningWatch::PortWarningWatch(QString appID, PortWatch* portWatch,
                                   ProcessManager* processManager, AppStore* store, QObject* parent)
    : QObject(parent)
    , m_appID(std::move(appID))
    , m_portWatch(portWatch)
    , m_processManager(processManager)
    , m_store(store)
{}

void PortWarningWatch::restart(AppProcess::Status status,
                               const std::optional<URLResolution>& resolution)
{
    // Cancelled first, so an earlier subscription stops answering whichever return is taken below.
    m_handle.reset();
    if (status.isActive()) {
        setConflict(std::nullopt);
        return;
    }
    const std::optional<quint16> port =
        resolution ? PortDecisions::localPort(resolution->url()) : std::nullopt;
    if (!port) {
        setConflict(std::nullopt);
        return;
    }
    if (m_port != port) {
        m_port = port;
        // A holder found on another port says nothing about this one.
        setConflict(std::nullopt);
    }
    if (!m_portWatch)
        return;
    // The handle kept in m_handle is what stop and the next restart reset.
    m_handle = m_portWatch->watch(*port, [this](const QList<PortOwner>& owners) { found(owners); });
}

void PortWarningWatch::stop()
{
    m_handle.reset();
}

void PortWarningWatch::found(const QList<PortOwner>& owners)
{
    const QHash<qint32, QString> groups =
        m_processManager ? m_processManager->runningGroups() : QHash<qint32, QString>();
    setConflict(PortDecisions::conflict(owners, groups, m_appID));
}

void PortWarningWatch::setConflict(std::optional<PortConflict> conflict)
{
    if (m_conflict == conflict)
        return;
    m_conflict = std::move(conflict);
    Q_EMIT labelChanged();
}

std::optional<PortWarningLabel> PortWarningWatch::label() const
{
    if (!m_port || !m_conflict)
        return std::nullopt;
    PortWarningLabel label{*m_port, *m_conflict, std::nullopt};
    // Only the brevant kind names another app: its id first, so a store without the entry still
    // leaves something to show, then its name when the store finds it.
    if (m_conflict->kind == PortConflict::Kind::brevant) {
        label.otherAppName = m_conflict->appID;
        if (m_store) {
            if (const std::optional<AppEntry> other = m_store->find(m_conflict->appID))
                label.otherAppName = other->name;
        }
    }
    return label;
}
