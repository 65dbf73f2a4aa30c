#pragma once

#include <QDBusConnection>
#include <QObject>

// One running copy of the program per user session: the first takes the program's well-known
// name on the session bus and serves an Activate method; a later one asks it to show its main
// window instead of starting again. Without a session bus this check cannot be made; the data
// folder's InstanceLock still keeps a second copy out.
class SingleInstance : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "dev.orvane.Deploy.Application")

public:
    enum class Outcome
    {
        // This copy holds the name and answers Activate.
        primary,
        // Another copy holds the name and was asked to show its main window.
        activatedOther,
        // Another copy holds the name but did not answer the request.
        otherDidNotAnswer,
        // no session bus: nothing to coordinate with.
        noBus
    };

    static constexpr auto objectPath = "/dev/orvane/Deploy";
    static constexpr auto interfaceName = "dev.orvane.Deploy.Application";

    explicit SingleInstance(QDBusConnection bus = QDBusConnection::sessionBus(),
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Blocks for at most a few seconds while another copy answers; call it before the event
    // loop runs.
    [[nodiscard]] Outcome claim();
    // Only asks the copy that holds the name to show its main window, without claiming anything:
    // activatedOther, otherDidNotAnswer (also when no copy holds the name) or noBus. Blocks as
    // claim() does.
    [[nodiscard]] Outcome activateRunningCopy();

public Q_SLOTS:
    // Called over the bus by a later copy of the program.
    void Activate();

Q_SIGNALS:
    void activationRequested();

private:
    QDBusConnection m_bus;
    bool m_holdsName = false;
};
