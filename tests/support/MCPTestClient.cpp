#include "MCPTestClient.h"

#include "TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>

MCPTestClient::MCPTestClient(MCPTransport* end)
    : m_end(end)
{
    m_connection =
        QObject::connect(end, &MCPTransport::messageReceived,
                         [this](const QByteArray& message) { m_received.append(message); });
}

MCPTestClient::~MCPTestClient()
{
    QObject::disconnect(m_connection);
}

void MCPTestClient::sendRaw(const QByteArray& bytes)
{
    if (m_end)
        m_end->send(bytes);
}

void MCPTestClient::send(const QJsonObject& message)
{
    sendRaw(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

bool MCPTestClient::waitForMessages(qsizetype count)
{
    return waitUntil([&] { return m_received.size() >= count; }, 10000);
}

std::optional<QJsonObject> MCPTestClient::waitForResponse(const QJsonValue& id)
{
    std::optional<QJsonObject> found;
    waitUntil(
        [&] {
            for (const QByteArray& message : m_received) {
                const QJsonObject object = QJsonDocument::fromJson(message).object();
                if (object.contains(QStringLiteral("id"))
                    && object.value(QStringLiteral("id")) == id) {
                    found = object;
                    return true;
                }
            }
            return false;
        },
        10000);
    return found;
}

std::optional<QJsonObject> MCPTestClient::request(const QJsonValue& id, const QString& method,
                                                  const std::optional<QJsonObject>& params)
{
    QJsonObject message{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                        {QStringLiteral("id"), id},
                        {QStringLiteral("method"), method}};
    if (params)
        message.insert(QStringLiteral("params"), *params);
    send(message);
    return waitForResponse(id);
}

std::optional<QJsonObject> MCPTestClient::initialize(const QString& protocolVersion)
{
    const QJsonObject params{
        {QStringLiteral("protocolVersion"), protocolVersion},
        {QStringLiteral("capabilities"), QJsonObject()},
        {QStringLiteral("clientInfo"),
         QJsonObject{{QStringLiteral("name"), QStringLiteral("test-client")},
                     {QStringLiteral("version"), QStringLiteral("1.0")}}},
    };
    auto response = request(QStringLiteral("init"), QStringLiteral("initialize"), params);
    send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
          {QStringLiteral("method"), QStringLiteral("notifications/initialized")}});
    if (!response || !response->value(QStringLiteral("result")).isObject())
        return std::nullopt;
    return response->value(QStringLiteral("result")).toObject();
}

QString resultText(const QJsonObject& response)
{
    return response.value(QStringLiteral("result"))
        .toObject()
        .value(QStringLiteral("content"))
        .toArray()
        .at(0)
        .toObject()
        .value(QStringLiteral("text"))
        .toString();
}
