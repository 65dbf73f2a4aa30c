#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// An app's URL template with its ${VAR} and ${VAR:-default} placeholders replaced.
struct URLResolution
{
    // The template as configured.
    QString urlTemplate;
    // The template with every placeholder replaced as far as possible.
    QString text;
    // Variables that had neither a non-empty value nor a default, once each, in order of first use.
    QStringList missing;

    // The address, when nothing is missing and the text is a URL with a scheme.
    [[nodiscard]] std::optional<QUrl> url() const;

    bool operator==(const URLResolution&) const = default;
};
