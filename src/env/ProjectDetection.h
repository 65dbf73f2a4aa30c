#pragma once

#include "env/DetectedCommand.h"

#include <QList>
#include <QString>
#include <optional>

// What the detector proposes for a project folder: a name, start commands best first, and a URL
// template (possibly with ${PORT}).
struct ProjectDetection
{
    QString name;
    QList<DetectedCommand> commands;
    std::optional<QString> url;

    bool operator==(const ProjectDetection&) const = default;
};
