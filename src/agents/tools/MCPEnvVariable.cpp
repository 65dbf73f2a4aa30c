#include "agents/tools/MCPEnvVariable.h"

QJsonObject MCPEnvVariable::toJSON() const
{
    QJsonObject object{{QStringLiteral("line"), qint64(line)},
                       {QStringLiteral("key"), key},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("masked"), masked}};
    if (ignoredDuplicateOfLine)
        object.insert(QStringLiteral("ignoredDuplicateOfLine"), qint64(*ignoredDuplicateOfLine));
    return object;
}
