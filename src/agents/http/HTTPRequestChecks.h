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

// No Host, or a loopback host name ("127.0.0.1", "localhost", "[::1]", in any case), alone or
// with a port. A page that a rebound DNS name sends here names its own host; a browser always
// sends a Host header, so requests without one come from other programs, which could write
// whatever they liked there anyway. The port is not ours to check: a client that reaches the
// listener through an SSH tunnel or a local proxy names the port it connected to.
[[nodiscard]] bool isAllowedHost(const std::optional<QString>& host);

} // namespace HTTPRequestChecks
