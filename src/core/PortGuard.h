#pragma once

#include "core/AppEntry.h"
#include "core/PortConflict.h"
#include "core/PortOwner.h"
#include "env/URLResolution.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <optional>

class AppStore;
class PortGuardPrompter;
class ProcessManager;

// Checks, before the user starts an app, whether another process already listens on the app's
// local port, and asks the user what to do about it. The building blocks (port of a URL,
// listeners of a port, conflict decision) serve the agent service and the port warning too.
// Lives on the main thread; keeps no state between checks, and several checks may run at once.
class PortGuard : public QObject
{
    Q_OBJECT

public:
    // Between two searches of a port that is expected to become free.
    static constexpr std::chrono::milliseconds searchInterval{250};
    // How long a process is given after SIGTERM, after SIGKILL, and an app after its stop.
    static constexpr std::chrono::milliseconds terminateWait{3000};
    static constexpr std::chrono::milliseconds killWait{2000};
    static constexpr std::chrono::milliseconds appStopWait{7000};

    // The manager, the store and the prompter must outlive the guard's checks; the prompter is
    // not owned.
    PortGuard(ProcessManager* processManager, AppStore* store, PortGuardPrompter* prompter,
              QObject* parent = nullptr);

    // The local port of a resolved URL: only for a fully resolved URL with a scheme on
    // localhost, 127.0.0.1, ::1 or 0.0.0.0; its explicit port, else 80 for http and 443 for
    // https.
    [[nodiscard]] static std::optional<quint16> port(const URLResolution& resolution);
    [[nodiscard]] static std::optional<quint16>
    port(const std::optional<URLResolution>& resolution);

    // The user's processes listening on the port. Blocks: never call it on the main thread.
    [[nodiscard]] static QList<PortOwner> listeners(quint16 port);
    // The same search on a background thread of low priority; resumes on the calling thread.
    [[nodiscard]] static QCoro::Task<QList<PortOwner>> findListeners(quint16 port);
    // The listeners of several ports in one search, on the same background thread: each port that
    // has listeners, with its owners.
    [[nodiscard]] static QCoro::Task<QHash<quint16, QList<PortOwner>>>
    findListenersOfPorts(QList<quint16> ports);

    // Who stands in the way of the app: the app's own groups are not a conflict; the first other
    // owner is, recognised as one of our apps when its group is among the running ones.
    [[nodiscard]] static std::optional<PortConflict>
    conflict(const QList<PortOwner>& owners, const QHash<qint32, QString>& runningGroups,
             const QString& appID);

    // Whether nobody listens on the port any more, searching every searchInterval until the
    // timeout has passed and once more at the end.
    [[nodiscard]] static QCoro::Task<bool> waitUntilFree(quint16 port,
                                                         std::chrono::milliseconds timeout);

    // Starts the app through the process manager, after asking the user when its port is taken
    // (and stopping the holder when asked to), or does not start it when the user declines.
    QCoro::Task<> startChecked(AppEntry entry);

private:
    QCoro::Task<> resolveForeign(AppEntry entry, quint16 port, PortOwner owner);
    QCoro::Task<> resolveAppHolder(AppEntry entry, quint16 port, QString holderAppID,
                                   PortOwner owner);
    QCoro::Task<> stopForeign(AppEntry entry, quint16 port, PortOwner owner);
    QCoro::Task<> offerStartWhileTaken(AppEntry entry, quint16 port);
    [[nodiscard]] QString appName(const QString& appID) const;
    void startApp(const AppEntry& entry);

    QPointer<ProcessManager> m_processManager;
    QPointer<AppStore> m_store;
    PortGuardPrompter* m_prompter;
};
