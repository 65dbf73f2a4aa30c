#pragma once

#include <QString>

// Why a session could not start on a transport.
struct McpStartError
{
    enum class Kind
    {
        TransportClosed,
        AlreadyStarted
    };
    Kind kind;

    bool operator==(const McpStartError&) const = default;

    [[nodiscard]] QString description() const
    {
        switch (kind) {
        case Kind::TransportClosed:
            return QStringLiteral("The connection closed before the session could start.");
        case Kind::AlreadyStarted:
            return QStringLiteral("The session has already been started.");
        }
        return {};
    }
};
