#pragma once

#include <QString>

// What the server says about itself in every initialize answer.
struct MCPServerInfo
{
    QString name;
    QString version;
    QString title;
    QString instructions;

    bool operator==(const MCPServerInfo&) const = default;
};
