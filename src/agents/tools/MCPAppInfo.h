#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// An app as described to agents. envFiles, port and portInUseBy belong to the detailed form.
struct MCPAppInfo
{
    QString id;
    QString name;
    QString folder;
    QString command;
    std::optional<QString> url;
    std::optional<QString> resolvedURL;
    QString status;
    std::optional<QStringList> envFiles;
    std::optional<quint16> port;
    std::optional<QString> portInUseBy;

    bool operator==(const MCPAppInfo&) const = default;

    // Keys are the field names; absent optionals are left out.
    [[nodiscard]] QJsonObject toJSON() const;
};
