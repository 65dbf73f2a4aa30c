#pragma once

#include "core/AppReadiness.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// One registered development app, as stored in apps.json.
struct AppEntry
{
    QString id;
    QString name;
    QString folder;
    QString command;
    std::optional<QString> url;
    QStringList envFiles;
    QString notes;
    std::optional<QString> browserBundleID;
    AppReadiness readiness;

    bool operator==(const AppEntry&) const = default;

    // The stored form: absent optionals are left out, envFiles and notes are always written,
    // readiness only when it is not the default.
    [[nodiscard]] QJsonObject toJSON() const;
    // id, name, folder and command are required strings; url and browserBundleID optional
    // strings; envFiles defaults to an empty list and notes to "". The error names the fault.
    // A malformed readiness does not cost the entry: its default is used, and the fault, in the
    // user's words, goes into setAside when given.
    [[nodiscard]] static std::expected<AppEntry, QString> fromJSON(const QJsonObject& object,
                                                                   QStringList* setAside = nullptr);
};
