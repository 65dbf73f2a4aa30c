#pragma once

#include "env/DetectionReliability.h"

#include <QString>
#include <optional>

// One start command proposed for a project folder, with the file it came from.
struct DetectedCommand
{
    QString command;
    QString source;
    DetectionReliability reliability = DetectionReliability::low;
    std::optional<QString> note;

    bool operator==(const DetectedCommand&) const = default;
};
