#pragma once

#include <QString>
#include <optional>

// The listener's own checks on a request, before the agent service sees it.
namespace HTTPRequestChecks {

// The request target up to its first "?" is exactly "/mcp".
[[nodiscard]] bool isEndpointPath(const QString& target);

// `authorization` is exactly "Bearer " + token. The bytes are compared in constant time so the
// answer's timing tells nothing about how much of a guess was right. An empty token matches
// nothing.
[[nodiscard]] bool isAuthorized(const std::optional<QString>& authorization, const QString& token);

// No Origin, or an http/https origin on a loopback host name (any port).
[[nodiscard]] bool isAllowedOrigin(const std::optional<QString>& origin);

} // namespace HTTPRequestChecks
