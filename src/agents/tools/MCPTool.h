#pragma once

#include "agents/MCPCallContext.h"
#include "agents/tools/MCPArguments.h"
#include "agents/tools/MCPToolGroup.h"
#include "agents/tools/MCPToolOutput.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <expected>
#include <functional>
#include <qcoro/qcorotask.h>

// One argument of a tool's input schema.
struct MCPToolArgument
{
    QString name;
    // "string", "integer", "number" or "array".
    QString type;
    QString description;
};

// One tool of the agent catalogue. The handler runs on the main thread; a failure is the
// description the agent reads.
struct MCPTool
{
    using Result = std::expected<MCPToolOutput, QString>;
    using Handler = std::function<QCoro::Task<Result>(MCPArguments, MCPCallContext)>;

    QString name;
    QString description;
    MCPToolGroup group = MCPToolGroup::read;
    QJsonObject schema;
    Handler handler;

    // {"type": "object", "properties": {name: {"type", "description"}}, "required": [...]}; an
    // "array" property carries no "items", and "required" is left out when nothing is.
    [[nodiscard]] static QJsonObject schemaOf(const QList<MCPToolArgument>& arguments,
                                              const QStringList& required);
    // The "app" argument every tool that acts on one app takes.
    [[nodiscard]] static MCPToolArgument appArgument();
};
