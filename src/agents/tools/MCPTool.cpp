#include "agents/tools/MCPTool.h"

#include <QJsonArray>

MCPToolOutput MCPToolOutput::reply(QString summary, std::optional<QJsonObject> data)
{
    return MCPToolOutput{std::move(summary), std::move(data), false, false};
}

MCPToolOutput MCPToolOutput::failure(QString summary, std::optional<QJsonObject> data)
{
    return MCPToolOutput{std::move(summary), std::move(data), true, false};
}

MCPToolOutput MCPToolOutput::denial(QString summary)
{
    return MCPToolOutput{std::move(summary), std::nullopt, true, true};
}

QJsonObject MCPTool::schemaOf(const QList<MCPToolArgument>& arguments, const QStringList& required)
{
    QJsonObject properties;
    for (const MCPToolArgument& argument : arguments) {
        properties.insert(argument.name,
                          QJsonObject{{QStringLiteral("type"), argument.type},
                                      {QStringLiteral("description"), argument.description}});
    }
    QJsonObject schema{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), properties}};
    if (!required.isEmpty())
        schema.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    return schema;
}

MCPToolArgument MCPTool::appArgument()
{
    return {QStringLiteral("app"), QStringLiteral("string"),
            QStringLiteral("App id or exact name (case-insensitive).")};
}

MCPToolArgument MCPTool::stringArgument(const QString& name, const QString& description)
{
    return {name, QStringLiteral("string"), description};
}
