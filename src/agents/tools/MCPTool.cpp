#include "agents/tools/MCPTool.h"

#include <QJsonArray>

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
