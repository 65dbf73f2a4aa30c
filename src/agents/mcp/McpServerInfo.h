#pragma once

#include <QString>

// What the server says about itself in every initialize answer.
struct McpServerInfo
{
    QString name;
    QString version;
    QString title;
    QString instructions;

    bool operator==(const McpServerInfo&) const = default;
};
