#include "app/SingleInstance.h"

#include "agents/http/HTTPToken.h"
#include "core/ApplicationID.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QTextStream>

#include <unistd.h>
#include <utility>

namespace {

// A copy that holds the name but takes longer than this to answer is considered stuck.
constexpr int activationTimeoutMs = 5000;
// The running copy may have to wait for the user to unlock the Secret Service before it can
// answer with the token.
constexpr int httpTokenTimeoutMs = 120'000;

QDBusMessage callToRunningCopy(const char* method)
{
    return QDBusMessage::createMethodCall(
        ApplicationID::value(), QString::fromLatin1(SingleInstance::objectPath),
        QString::fromLatin1(SingleInstance::interfaceName), QString::fromLatin1(method));
}

// The user the bus daemon says `sender` runs as; none when it cannot say.
QCoro::Task<std::optional<uint>> unixUserOf(QDBusConnection bus, QString sender)
{
    QDBusMessage query = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixUser"));
    query << sender;
    const QDBusPendingCall call = bus.asyncCall(query);
    const QDBusMessage reply = co_await call;
    const QList<QVariant> arguments = reply.arguments();
    if (reply.type() != QDBusMessage::ReplyMessage || arguments.size() != 1
        || arguments.first().metaType() != QMetaType::fromType<uint>())
        co_return std::nullopt;
    co_return arguments.first().toUInt();
}

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{}

SingleInstance::~SingleInstance()
{
    if (!m_holdsName)
        return;
    m_bus.unregisterService(ApplicationID::value());
    m_bus.unregisterObject(QString::fromLatin1(objectPath));
}

std::optional<int> SingleInstance::claimOrExitStatus()
{
    switch (claim()) {
    case Outcome::primary:
        return std::nullopt;
    case Outcome::activatedOther:
        QTextStream(stderr) << "orvane-deploy: Orvane Deploy is already running in this session; "
                               "it was asked to show its window.\n";
        return 0;
    case Outcome::otherDidNotAnswer:
        QTextStream(stderr) << "orvane-deploy: Orvane Deploy is already running in this session "
                               "but does not answer.\n";
        return 1;
    case Outcome::noBus:
        QTextStream(stderr) << "orvane-deploy: no session bus; nothing can ask this copy to show "
                               "itself.\n";
        return std::nullopt;
    }
    return std::nullopt;
}

SingleInstance::Outcome SingleInstance::claim()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return Outcome::noBus;
    const QString path = QString::fromLatin1(objectPath);
    // The object first, so that whoever sees the name can call it at once.
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportAllSlots))
        return Outcome::noBus;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_bus.interface()->registerService(ApplicationID::value(),
                                           QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_holdsName = true;
        return Outcome::primary;
    }
    m_bus.unregisterObject(path);
    if (!reply.isValid())
        return Outcome::noBus;
    return activateRunningCopy();
}

SingleInstance::Outcome SingleInstance::activateRunningCopy()
{
    if (!m_bus.isConnected())
        return Outcome::noBus;
    QDBusMessage call = callToRunningCopy("Activate");
    // A name nobody holds must not make the bus start yet another copy to answer.
    call.setAutoStartService(false);
    const QDBusMessage answer = m_bus.call(call, QDBus::Block, activationTimeoutMs);
    return answer.type() == QDBusMessage::ReplyMessage ? Outcome::activatedOther
                                                       : Outcome::otherDidNotAnswer;
}

void SingleInstance::Activate()
{
    Q_EMIT activationRequested();
}

void SingleInstance::setHTTPToken(HTTPToken* token)
{
    m_httpToken = token;
}

QString SingleInstance::GetHTTPToken()
{
    if (!calledFromDBus())
        return {};
    setDelayedReply(true);
    answerHTTPToken(message());
    return {};
}

QCoro::Task<> SingleInstance::answerHTTPToken(QDBusMessage request)
{
    // Copies, so that the caller gets an answer even when this object goes meanwhile.
    QDBusConnection bus = m_bus;
    const QPointer<SingleInstance> self(this);
    // The session bus normally admits nobody else, but a bus may be set up to; the token must
    // stay with its user whatever the bus's rules.
    const std::optional<uint> caller = co_await unixUserOf(bus, request.service());
    if (caller != ::getuid()) {
        bus.send(request.createErrorReply(
            QDBusError::AccessDenied,
            QStringLiteral("Only the user running Orvane Deploy may read its HTTP token.")));
        co_return;
    }
    const QPointer<HTTPToken> token = self ? self->m_httpToken : QPointer<HTTPToken>();
    const QString active = co_await HTTPToken::activeTokenOf(token);
    if (active.isEmpty()) {
        bus.send(request.createErrorReply(
            QDBusError::Failed, QStringLiteral("This copy of Orvane Deploy has no HTTP token.")));
        co_return;
    }
    bus.send(request.createReply(active));
}

std::expected<std::optional<QString>, QString>
SingleInstance::askRunningCopyForHTTPToken(QDBusConnection bus)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = callToRunningCopy("GetHTTPToken");
    // Asking must not start a copy through D-Bus activation: without one, the caller reads the
    // stores itself.
    call.setAutoStartService(false);
    const QDBusMessage answer = bus.call(call, QDBus::Block, httpTokenTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage) {
        const QList<QVariant> arguments = answer.arguments();
        if (arguments.size() == 1 && arguments.first().metaType() == QMetaType::fromType<QString>())
            return arguments.first().toString();
        return std::unexpected(QStringLiteral("Orvane Deploy answered without a token."));
    }
    const QDBusError error(answer);
    if (error.type() == QDBusError::ServiceUnknown
        || error.name() == u"org.freedesktop.DBus.Error.NameHasNoOwner")
        return std::nullopt;
    return std::unexpected(QStringLiteral("Orvane Deploy is running but did not give its HTTP "
                                          "token: ")
                           + error.message());
}
