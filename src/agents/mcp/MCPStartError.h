#pragma once

#include <QString>

// Why a session could not start on a transport.
struct MCPStartError
{
    enum class Kind
    {
        transportClosed,
        alreadyStarted
    };
    Kind kind;

    bool operator==(const MCPStartError&) const = default;

    [[nodiscard]] QString description() const
    {
        switch (kind) {
        case Kind::transportClosed:
            return QStringLiteral("The connection closed before the session could start.");
        case Kind::alreadyStarted:
            return QStringLiteral("The session has already been started.");
        }
        return {};
    }
};
