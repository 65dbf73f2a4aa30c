#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// An http or https URL whose host is this computer by name or address (localhost, 127.0.0.0/8,
// ::1): the only kind of address a readiness probe may send a request to.
namespace LoopbackURL {

[[nodiscard]] std::optional<QUrl> parse(const QString& text);

} // namespace LoopbackURL
