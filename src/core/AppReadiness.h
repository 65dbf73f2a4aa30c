#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <expected>
#include <optional>

// When an app counts as ready, as stored under "readiness" in its apps.json entry. The default
// (the key absent) is `automatic` with the default bound.
struct AppReadiness
{
    enum class Kind
    {
        // Its resolved URL's port is listened on by its own process group; with no port in its
        // URL, as soon as it runs.
        automatic,
        // A loopback HTTP(S) URL answers with a status below 400.
        url,
        // A line of its output matches the pattern.
        output,
        // As soon as it runs.
        none
    };

    static constexpr int defaultTimeoutSeconds = 180;
    static constexpr int maximumTimeoutSeconds = 86400;
    // A pattern is matched against every line of output while the app starts; its length bounds
    // what one line can cost.
    static constexpr qsizetype maximumPatternLength = 200;

    Kind kind = Kind::automatic;
    QString url;
    QString pattern;
    // Past it the app is marked as not ready; it is never stopped for it.
    int timeoutSeconds = defaultTimeoutSeconds;

    bool operator==(const AppReadiness&) const = default;
    [[nodiscard]] bool isDefault() const { return *this == AppReadiness{}; }

    // The stored names of the kinds: "auto", "url", "output", "none".
    [[nodiscard]] static QString kindName(Kind kind);
    [[nodiscard]] static std::optional<Kind> kindNamed(const QString& name);

    // "kind" always, "url" and "pattern" when set, "timeoutSeconds" when not the default.
    [[nodiscard]] QJsonObject toJSON() const;
    // Absent keys take their defaults; the error says, in the user's words, what is wrong.
    [[nodiscard]] static std::expected<AppReadiness, QString> fromJSON(const QJsonValue& value);
    // The rule this readiness breaks, in the user's words; none when it can be used as it is.
    [[nodiscard]] std::optional<QString> fault() const;
};
