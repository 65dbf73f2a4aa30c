#include "agents/tools/MCPAppInfo.h"

#include <QJsonArray>

QJsonObject MCPAppInfo::toJSON() const
{
    QJsonObject object{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("folder"), folder},
                       {QStringLiteral("command"), command},
                       {QStringLiteral("status"), status}};
    if (url)
        object.insert(QStringLiteral("url"), *url);
    if (resolvedURL)
        object.insert(QStringLiteral("resolvedURL"), *resolvedURL);
    if (envFiles)
        object.insert(QStringLiteral("envFiles"), QJsonArray::fromStringList(*envFiles));
    if (port)
        object.insert(QStringLiteral("port"), int(*port));
    if (portInUseBy)
        object.insert(QStringLiteral("portInUseBy"), *portInUseBy);
    return object;
}
