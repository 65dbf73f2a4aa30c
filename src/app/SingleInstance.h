#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <expected>
#include <optional>

class HTTPToken;

// One running copy of the program per user session: the first takes the program's well-known
// name on the session bus and serves an Activate method; a later one asks it to show its main
// window instead of starting again. Without a session bus this check cannot be made; the data
// folder's InstanceLock still keeps a second copy out.
//
// The copy that holds the name is also the authority on the HTTP token: `--http-token` asks it
// through GetHTTPToken rather than reading the stores itself, so that it prints the token the
// running endpoint checks against, wherever that is kept.
class SingleInstance : public QObject, protected QDBusContext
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
    // claim() for a start of the program: says on standard error what stands in its way, and
    // gives the exit status when this copy must not go on (0 when the running copy was asked to
    // show itself, 1 when it did not answer). Without a session bus the copy goes on.
    [[nodiscard]] std::optional<int> claimOrExitStatus();
    // Only asks the copy that holds the name to show its main window, without claiming anything:
    // activatedOther, otherDidNotAnswer (also when no copy holds the name) or noBus. Blocks as
    // claim() does.
    [[nodiscard]] Outcome activateRunningCopy();

    // The token that GetHTTPToken hands out; until it is set, the method fails.
    void setHTTPToken(HTTPToken* token);

    // Asks the copy that holds the name on `bus` for its HTTP token, waiting for its answer (the
    // Secret Service it asks may first need the user to unlock it). No value when no copy runs;
    // the error says why a copy that runs did not give it. Never starts a copy.
    [[nodiscard]] static std::expected<std::optional<QString>, QString>
    askRunningCopyForHTTPToken(QDBusConnection bus = QDBusConnection::sessionBus());

public Q_SLOTS:
    // Called over the bus by a later copy of the program.
    void Activate();
    // Called over the bus by `--http-token`: answers with the active HTTP token, only to a caller
    // that the bus daemon says runs as the same user as this copy.
    QString GetHTTPToken();

Q_SIGNALS:
    void activationRequested();

private:
    QCoro::Task<> answerHTTPToken(QDBusMessage request);

    QDBusConnection m_bus;
    bool m_holdsName = false;
    QPointer<HTTPToken> m_httpToken;
};
