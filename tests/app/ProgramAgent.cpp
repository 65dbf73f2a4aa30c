#include "ProgramAgent.h"

#include "agents/socket/UnixSocket.h"
#include "core/Paths.h"

#include "TestEnvironment.h"

#include <QFile>

ProgramAgent::ProgramAgent(int timeoutMs)
{
    std::expected<UniqueFD, int> socket = std::unexpected(0);
    waitUntil(
        [&] {
            socket = UnixSocket::connectTo(QFile::encodeName(Paths::socketPath()),
                                           UnixSocket::Blocking::yes);
            return socket.has_value();
        },
        timeoutMs);
    if (!socket)
        return;
    m_transport = std::make_unique<SocketTransport>(std::move(*socket));
    m_client = std::make_unique<MCPTestClient>(m_transport.get());
}

QString ProgramAgent::callAfterInitialize(const QString& tool, const QJsonObject& arguments)
{
    if (!m_client || !m_client->initialize())
        return {};
    const auto response = m_client->request(
        QStringLiteral("call"), QStringLiteral("tools/call"),
        QJsonObject{{QStringLiteral("name"), tool}, {QStringLiteral("arguments"), arguments}});
    return response ? resultText(*response) : QString();
}

bool programAnswersOnSocket(int timeoutMs)
{
    ProgramAgent agent(timeoutMs);
    if (!agent.isConnected())
        return false;
    const auto pong = agent.client().request(QStringLiteral("ping"), QStringLiteral("ping"));
    return pong && pong->value(QStringLiteral("result")).isObject();
}
