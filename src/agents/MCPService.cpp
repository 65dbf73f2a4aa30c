#include "agents/MCPService.h"

#include "agents/mcp/MCPServerSession.h"
#include "agents/mcp/MCPTransport.h"
#include "agents/tools/MCPText.h"
#include "agents/tools/MCPToolCatalogue.h"
#include "agents/tools/MCPToolError.h"

#include <QDateTime>
#include <QUuid>

const QString MCPService::serverName = QStringLiteral("orvane-deploy");
const QString MCPService::serverTitle = QStringLiteral("Orvane Deploy");
const QString MCPService::instructions = QStringLiteral(
    "Orvane Deploy manages local development apps on this computer. Use list_apps first; refer "
    "to apps by id or exact name. Values of sensitive .env variables (secrets, tokens, "
    "passwords, keys) may be masked.");
const QString MCPService::disabledText = QStringLiteral(
    "Gli agenti AI sono disattivati. Abilitali in Orvane Deploy \u203a Impostazioni \u203a "
    "Agenti AI.");
const QString MCPService::defaultClientName = QStringLiteral("Agente AI");

namespace {

// The activity log keeps this much of an error text; the agent gets it whole.
constexpr qsizetype loggedMessageLength = 300;

} // namespace

MCPService::MCPService(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , m_context(std::make_unique<MCPToolContext>(std::move(dependencies.toolContext)))
    , m_activity(std::move(dependencies.activity))
    , m_tools(MCPToolCatalogue::tools())
{
    if (!m_activity)
        m_activity = std::make_unique<MCPActivityLog>();
    m_activity->load();
}

MCPService::~MCPService()
{
    // Sessions finishing now must not call back into a service that is going away.
    for (MCPServerSession* session : std::as_const(m_sessions)) {
        session->disconnect(this);
        delete session;
    }
}

std::expected<void, MCPStartError> MCPService::serve(MCPTransport* transport)
{
    auto* session = new MCPServerSession(
        MCPServerInfo{serverName, QStringLiteral(ORVANE_VERSION), serverTitle, instructions}, this);
    if (transport)
        transport->setParent(session);
    // What the session's handlers share: the service, held weakly, and the client's name, written
    // at initialize and read by every call (both on the main thread).
    struct SessionState
    {
        QPointer<MCPService> service;
        QString clientName = defaultClientName;
    };
    const auto state = std::make_shared<SessionState>();
    state->service = this;

    session->setInitializeHook(
        [state](const MCPClientInfo& client) -> std::expected<void, JSONRPCError> {
            state->clientName = client.displayName();
            if (!state->service)
                return std::unexpected(JSONRPCError::internalError());
            if (!state->service->m_context->settings().enabled())
                return std::unexpected(JSONRPCError{JSONRPCError::InternalError, disabledText});
            return {};
        });
    session->setToolsListHandler([state]() -> QCoro::Task<QList<MCPToolDescriptor>> {
        co_return state->service ? state->service->listTools() : QList<MCPToolDescriptor>();
    });
    session->setToolsCallHandler([state](const QString& name, const QJsonObject& arguments) {
        return callTool(state->service, name, arguments, state->clientName);
    });

    if (auto started = session->start(transport); !started) {
        session->deleteLater();
        return started;
    }
    connect(session, &MCPServerSession::finished, this,
            [this, session] { removeSession(session); });
    m_sessions.append(session);
    updateActiveSessionCount();
    return {};
}

void MCPService::removeSession(MCPServerSession* session)
{
    if (!m_sessions.removeOne(session))
        return;
    updateActiveSessionCount();
    // Never deleted inside its own signal; its transport goes with it.
    session->disconnect(this);
    session->deleteLater();
}

void MCPService::updateActiveSessionCount()
{
    const int count = int(m_sessions.size());
    if (count == m_activeSessionCount)
        return;
    m_activeSessionCount = count;
    Q_EMIT activeSessionCountChanged(count);
}

bool MCPService::isAllowed(const MCPTool& tool) const
{
    return m_context->settings().isAllowed(tool.group);
}

const MCPTool* MCPService::tool(const QString& name) const
{
    for (const MCPTool& candidate : m_tools) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

QList<MCPToolDescriptor> MCPService::listTools() const
{
    QList<MCPToolDescriptor> list;
    if (!m_context->settings().enabled())
        return list;
    for (const MCPTool& candidate : m_tools) {
        if (isAllowed(candidate))
            list.append(MCPToolDescriptor{candidate.name, candidate.description, candidate.schema,
                                          candidate.group == MCPToolGroup::read});
    }
    return list;
}

QCoro::Task<MCPToolResult> MCPService::callTool(QPointer<MCPService> service, QString toolName,
                                                QJsonObject arguments, QString clientName)
{
    MCPToolOutput output;
    const MCPTool* found = service ? service->tool(toolName) : nullptr;
    if (!service || !service->m_context->settings().enabled()) {
        output = MCPToolOutput::failure(disabledText);
    } else if (!found) {
        output = MCPToolOutput::failure(MCPToolError::unknownTool(toolName));
    } else if (!service->isAllowed(*found)) {
        output = MCPToolOutput::failure(MCPToolError::notPermitted(toolName));
    } else {
        // The service may go away while the call waits: the handler is taken out of the
        // catalogue first, and the context is handed over weakly.
        const MCPTool::Handler handler = found->handler;
        const QPointer<MCPToolContext> context(service->m_context.get());
        const MCPArguments callArguments(arguments);
        const MCPCallContext call{clientName};
        output = co_await handler(context, callArguments, call);
    }

    if (service)
        service->record(clientName, toolName, arguments, output);
    co_return MCPToolResult{output.summary, output.data, output.isError};
}

void MCPService::record(const QString& clientName, const QString& toolName,
                        const QJsonObject& arguments, const MCPToolOutput& output)
{
    MCPActivityLog::Entry entry;
    entry.id = QUuid::createUuid();
    entry.date = QDateTime::currentDateTimeUtc();
    entry.client = clientName;
    entry.tool = toolName;
    for (const QString& key : {QStringLiteral("app"), QStringLiteral("name")}) {
        if (const QJsonValue value = arguments.value(key); value.isString()) {
            entry.app = value.toString();
            break;
        }
    }
    if (output.wasDenied)
        entry.outcome = MCPActivityLog::Outcome::denied;
    else if (output.isError)
        entry.outcome = MCPActivityLog::Outcome::failed;
    else
        entry.outcome = MCPActivityLog::Outcome::succeeded;
    if (output.isError || output.wasDenied)
        entry.message = MCPText::prefix(output.summary, loggedMessageLength);
    m_activity->record(entry);
}
