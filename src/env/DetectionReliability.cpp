#include "env/DetectionReliability.h"

QString detectionReliabilityName(DetectionReliability reliability)
{
    switch (reliability) {
    case DetectionReliability::low:
        return QStringLiteral("low");
    case DetectionReliability::medium:
        return QStringLiteral("medium");
    case DetectionReliability::high:
        return QStringLiteral("high");
    }
    Q_UNREACHABLE();
    return {};
}
