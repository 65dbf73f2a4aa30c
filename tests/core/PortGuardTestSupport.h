#pragma once

#include "ChildGroup.h"
#include "HTTPTestClient.h"
#include "ScriptedPrompter.h"
#include "core/AppEntry.h"
#include "core/AppStore.h"
#include "core/PortGuard.h"
#include "core/ProcessManager.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The way the holders below listen and behave.
struct HolderOptions
{
    bool ipv6 = false;
    bool ignoresTerm = false;
    // Drops to the user nobody (65534) before listening.
    bool asNobody = false;
    // A forked second process keeps the same listening socket.
    bool withSharer = false;
};

// The shell command that makes a python process named name listen on a loopback port chosen by
// the kernel and write that port, followed by a newline, into portFile. The script goes into
// folder.
[[nodiscard]] QString holderCommand(const QString& folder, const QString& name,
                                    const QString& portFile, const HolderOptions& options = {});

// Waits for the port a holder wrote into portFile; 0 when none came.
[[nodiscard]] quint16 readPort(const QString& portFile);

// A python process, alone in its own group, listening on a loopback port.
class PortHolder
{
public:
    PortHolder(const QString& folder, const QString& name, const HolderOptions& options = {});

    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] pid_t pid() const { return m_group->pid(); }
    [[nodiscard]] const ChildGroup& group() const { return *m_group; }

private:
    std::unique_ptr<ChildGroup> m_group;
    quint16 m_port = 0;
};

// An entry for a long-running app in folder whose URL is the given text.
[[nodiscard]] AppEntry appWithURL(const QString& id, const QString& folder, const QString& url);

[[nodiscard]] QString localURL(quint16 port);
// The owner as the alerts write it.
[[nodiscard]] QString ownerText(const QString& name, pid_t pid);
// The alert about a foreign holder, for the app named "App web" (see appWithURL).
[[nodiscard]] Prompt foreignAlert(quint16 port, const QString& owner);

// Stops every app of the manager, once it has said "ready", and waits until all of them are gone.
void stopEverything(ProcessManager& manager);

// The objects of one check: a manager without running registry, an empty app registry in the
// test's folder and a guard asking a scripted prompter. Every app is stopped at the end.
struct Checker
{
    Checker(const QString& folder, QList<ScriptedPrompter::Reply> answers = {});
    ~Checker();
    Checker(const Checker&) = delete;
    Checker& operator=(const Checker&) = delete;

    [[nodiscard]] bool isActive(const QString& appID) { return manager.process(appID)->isActive(); }
    // Starts the app through the guard, its port resolved as the windows resolve it.
    QCoro::Task<> startChecked(const AppEntry& entry);

    ProcessManager manager{std::nullopt};
    AppStore store;
    std::shared_ptr<ScriptedPrompter> prompter;
    PortGuard guard;
};
