#pragma once

#include "core/AppEntry.h"
#include "core/PortOwner.h"
#include "core/Prompter.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class AppStore;
class ProcessManager;

// Checks, before the user starts an app, whether another process already listens on the app's
// local port, and asks the user what to do about it. The search for listeners serves the agent
// service and the port warning too; the decisions are PortDecisions.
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

    // The manager and the store must outlive the guard's checks. The prompter is shared: a check
    // keeps it while a question is open.
    PortGuard(ProcessManager* processManager, AppStore* store, std::shared_ptr<Prompter> prompter,
              QObject* parent = nullptr);

    // The user's processes listening on the port. Blocks: never call it on the main thread.
    [[nodiscard]] static QList<PortOwner> listeners(quint16 port);
    // The same search on a background thread of low priority; resumes on the calling thread.
    [[nodiscard]] static QCoro::Task<QList<PortOwner>> findListeners(quint16 port);
    // The listeners of several ports in one search, on the same background thread: each port that
    // has listeners, with its owners.
    [[nodiscard]] static QCoro::Task<QHash<quint16, QList<PortOwner>>>
    findListenersOfPorts(QList<quint16> ports);

    // Whether nobody listens on the port any more, searching every searchInterval until the
    // timeout has passed and once more at the end.
    [[nodiscard]] static QCoro::Task<bool> waitUntilFree(quint16 port,
                                                         std::chrono::milliseconds timeout);

    // Starts the app through the process manager, after asking the user when its local port
    // (as its caller resolved it; none: no check) is taken, and stopping the holder when asked
    // to, or does not start it when the user declines. The questions are window-modal on the
    // given window, else application-modal.
    QCoro::Task<> startChecked(AppEntry entry, std::optional<quint16> port,
                               QPointer<QObject> window = {});

private:
    // One check under way: what to start, the port it needs, where to ask.
    struct Check
    {
        AppEntry entry;
        quint16 port = 0;
        QPointer<QObject> window;
    };

    QCoro::Task<> resolveForeign(Check check, PortOwner owner);
    QCoro::Task<> resolveAppHolder(Check check, QString holderAppID, PortOwner owner);
    // `started`: the owner's start time as it was before the question (ProcessTable::startTicks);
    // only that very process is signalled.
    QCoro::Task<> stopForeign(Check check, PortOwner owner, std::optional<qint64> started);
    QCoro::Task<> offerStartWhileTaken(Check check);
    // The user's answer to the question, asked in the check's window.
    [[nodiscard]] QCoro::Task<PromptAnswer> ask(Prompt prompt, const Check& check);
    [[nodiscard]] QString appName(const QString& appID) const;
    void startApp(const AppEntry& entry);

    QPointer<ProcessManager> m_processManager;
    QPointer<AppStore> m_store;
    std::shared_ptr<Prompter> m_prompter;
};
