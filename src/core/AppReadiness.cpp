#include "core/AppReadiness.h"

#include "core/LoopbackURL.h"

#include <array>
#include <cmath>
#include <utility>

namespace {

constexpr std::array<std::pair<AppReadiness::Kind, const char*>, 4> kindNames{{
    {AppReadiness::Kind::automatic, "auto"},
    {AppReadiness::Kind::url, "url"},
    {AppReadiness::Kind::output, "output"},
    {AppReadiness::Kind::none, "none"},
}};

} // namespace

QString AppReadiness::kindName(Kind kind)
{
    for (const auto& [candidate, name] : kindNames) {
        if (candidate == kind)
            return QLatin1String(name);
    }
    return {};
}

std::optional<AppReadiness::Kind> AppReadiness::kindNamed(const QString& name)
{
    for (const auto& [kind, candidate] : kindNames) {
        if (name == QLatin1String(candidate))
            return kind;
    }
    return std::nullopt;
}

QJsonObject AppReadiness::toJSON() const
{
    QJsonObject object{{QStringLiteral("kind"), kindName(kind)}};
    if (!url.isEmpty())
        object.insert(QStringLiteral("url"), url);
    if (!pattern.isEmpty())
        object.insert(QStringLiteral("pattern"), pattern);
    if (timeoutSeconds != defaultTimeoutSeconds)
        object.insert(QStringLiteral("timeoutSeconds"), timeoutSeconds);
    return object;
}

std::expected<AppReadiness, QString> AppReadiness::fromJSON(const QJsonValue& value)
{
    if (!value.isObject())
        return std::unexpected(QStringLiteral("Non è un oggetto."));
    const QJsonObject object = value.toObject();
    AppReadiness readiness;
    const QJsonValue kind = object.value(QStringLiteral("kind"));
    if (!kind.isUndefined()) {
        const std::optional<Kind> named =
            kind.isString() ? kindNamed(kind.toString()) : std::nullopt;
        if (!named)
            return std::unexpected(
                QStringLiteral("\"kind\" vale \"auto\", \"url\", \"output\" o \"none\"."));
        readiness.kind = *named;
    }
    for (const auto& [key, field] : {std::pair<const char*, QString*>{"url", &readiness.url},
                                     {"pattern", &readiness.pattern}}) {
        const QJsonValue text = object.value(QLatin1String(key));
        if (text.isUndefined())
            continue;
        if (!text.isString())
            return std::unexpected(
                QStringLiteral("\"%1\" non è un testo.").arg(QLatin1String(key)));
        *field = text.toString();
    }
    const QJsonValue timeout = object.value(QStringLiteral("timeoutSeconds"));
    if (!timeout.isUndefined()) {
        // Checked as a double first: a huge number must not reach the conversion to int.
        const double seconds = timeout.toDouble(0);
        if (!timeout.isDouble() || std::floor(seconds) != seconds || seconds < 1
            || seconds > maximumTimeoutSeconds)
            return std::unexpected(
                QStringLiteral("\"timeoutSeconds\" è un numero intero da 1 a %1.")
                    .arg(maximumTimeoutSeconds));
        readiness.timeoutSeconds = static_cast<int>(seconds);
    }
    if (std::optional<QString> broken = readiness.fault())
        return std::unexpected(*broken);
    return readiness;
}

std::optional<QString> AppReadiness::fault() const
{
    if (timeoutSeconds < 1 || timeoutSeconds > maximumTimeoutSeconds)
        return QStringLiteral("L'attesa massima va da 1 a %1 secondi.").arg(maximumTimeoutSeconds);
    switch (kind) {
    case Kind::url:
        if (!LoopbackURL::parse(url))
            return QStringLiteral("L'indirizzo da provare deve essere http o https su questo "
                                  "computer (localhost, 127.0.0.1 o ::1).");
        break;
    case Kind::output:
        if (pattern.trimmed().isEmpty())
            return QStringLiteral("Scrivi il testo che l'applicativo stampa quando è pronto.");
        if (pattern.size() > maximumPatternLength)
            return QStringLiteral("Il testo da cercare nel log può avere al massimo %1 caratteri.")
                .arg(maximumPatternLength);
        break;
    case Kind::automatic:
    case Kind::none:
        break;
    }
    return std::nullopt;
}
