#pragma once

#include "agents/MCPSettings.h"
#include "agents/tools/MCPArguments.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <concepts>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class MCPToolContext;

// Who made a tool call: the agent client's name as the session knows it.
struct MCPCallContext
{
    QString clientName;

    bool operator==(const MCPCallContext&) const = default;
};

// A typed failure, such as a registry's or a .env store's, whose description is its full sentence.
template<typename Error>
concept DescribedError =
    std::convertible_to<decltype(std::declval<const Error&>().description()), QString>;

// What a tool gives back: the text shown to the agent and structured data beside it. Built
// through the named constructors, so that every answer of one kind carries the same flags.
struct MCPToolOutput
{
    QString summary;
    std::optional<QJsonObject> data;
    // The call failed; the summary says why.
    bool isError = false;
    // The user refused or did not answer a confirmation.
    bool wasDenied = false;

    bool operator==(const MCPToolOutput&) const = default;

    // The call did what it was asked, or found nothing to do; the summary says which.
    [[nodiscard]] static MCPToolOutput reply(QString summary,
                                             std::optional<QJsonObject> data = std::nullopt);
    // The call failed; the summary says why.
    [[nodiscard]] static MCPToolOutput failure(QString summary,
                                               std::optional<QJsonObject> data = std::nullopt);
    // The call failed with a typed error: the agent reads its description, the full sentence.
    template<DescribedError Error>
    [[nodiscard]] static MCPToolOutput failure(const Error& error)
    {
        return failure(QString(error.description()));
    }
    // The user refused the action or left the question unanswered; nothing was changed.
    [[nodiscard]] static MCPToolOutput denial(QString summary);
};

// One argument of a tool's input schema.
struct MCPToolArgument
{
    QString name;
    // "string", "integer", "number", "boolean" or "array".
    QString type;
    QString description;
};

// One tool of the agent catalogue: what agents are told about it, and its handler.
struct MCPTool
{
    // Runs on the main thread. The service starts it with its own tool context, so the context is
    // there when the handler starts; it is held weakly because the program may quit while the
    // call waits (for the user, a port search, an app), and a handler that waits checks it after
    // each wait. A plain function: a tool keeps no state of its own.
    using Handler = QCoro::Task<MCPToolOutput> (*)(QPointer<MCPToolContext> context,
                                                   MCPArguments arguments, MCPCallContext call);

    QString name;
    QString description;
    MCPToolGroup group = MCPToolGroup::read;
    QJsonObject schema;
    Handler handler = nullptr;

    // {"type": "object", "properties": {name: {"type", "description"}}, "required": [...]}; an
    // "array" property carries no "items", and "required" is left out when nothing is.
    [[nodiscard]] static QJsonObject schemaOf(const QList<MCPToolArgument>& arguments,
                                              const QStringList& required);
    // The "app" argument every tool that acts on one app takes.
    [[nodiscard]] static MCPToolArgument appArgument();
    [[nodiscard]] static MCPToolArgument stringArgument(const QString& name,
                                                        const QString& description);
};
