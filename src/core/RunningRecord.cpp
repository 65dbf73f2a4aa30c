#include "core/RunningRecord.h"

#include "core/ReferenceDate.h"

#include <cmath>
#include <limits>

namespace {

// The key's spelling belongs to the file's format, whatever the field is called in the code.
constexpr const char* appIDKey = "appId";
// Builds of one season wrote it as "appID"; their files must still lead to their orphans.
constexpr const char* appIDKeyOfOneSeason = "appID";

std::expected<qint32, QString> readInt32(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    const double number = value.toDouble();
    if (!value.isDouble() || number != std::trunc(number)
        || number < std::numeric_limits<qint32>::min()
        || number > std::numeric_limits<qint32>::max())
        return std::unexpected(
            QStringLiteral("the key \"%1\" is missing or is not a 32-bit integer")
                .arg(QLatin1String(key)));
    return static_cast<qint32>(number);
}

std::expected<QString, QString> readString(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::unexpected(
            QStringLiteral("the key \"%1\" is missing or is not a string").arg(QLatin1String(key)));
    return value.toString();
}

} // namespace

QJsonObject RunningRecord::toJSON() const
{
    return QJsonObject{
        {QLatin1String(appIDKey), appID},
        {QStringLiteral("pgid"), pgid},
        {QStringLiteral("pid"), pid},
        {QStringLiteral("command"), command},
        {QStringLiteral("folder"), folder},
        {QStringLiteral("startedAt"), ReferenceDate::toSeconds(startedAt)},
    };
}

std::expected<RunningRecord, QString> RunningRecord::fromJSON(const QJsonObject& object)
{
    RunningRecord record;
    const char* appIDKeyRead =
        object.contains(QLatin1String(appIDKey)) ? appIDKey : appIDKeyOfOneSeason;
    for (const auto& [key, field] : {std::pair<const char*, QString*>{appIDKeyRead, &record.appID},
                                     {"command", &record.command},
                                     {"folder", &record.folder}}) {
        auto text = readString(object, key);
        if (!text)
            return std::unexpected(text.error());
        *field = std::move(*text);
    }
    for (const auto& [key, field] :
         {std::pair<const char*, qint32*>{"pgid", &record.pgid}, {"pid", &record.pid}}) {
        const auto number = readInt32(object, key);
        if (!number)
            return std::unexpected(number.error());
        *field = *number;
    }
    const QJsonValue startedAt = object.value(QStringLiteral("startedAt"));
    if (!startedAt.isDouble() || !std::isfinite(startedAt.toDouble()))
        return std::unexpected(
            QStringLiteral("the key \"startedAt\" is missing or is not a number"));
    record.startedAt = ReferenceDate::fromSeconds(startedAt.toDouble());
    return record;
}
