#pragma once

#include <QString>

// How sure the detector is that a proposed command starts the project; the order matters.
enum class DetectionReliability
{
    low = 0,
    medium = 1,
    high = 2
};

// "low", "medium" or "high", the form agents read.
[[nodiscard]] QString detectionReliabilityName(DetectionReliability reliability);
