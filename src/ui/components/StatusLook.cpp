/*
 * One table per status for its words and one for its colour role, so a status reads and looks the
 * same in the badge, the dot and their tooltips.
 */
#include "ui/components/StatusLook.h"

namespace StatusLook {

QString text(AppProcess::Status status)
{
    switch (status.kind) {
    case AppProcess::Status::Kind::stopped:
        return QStringLiteral("Fermo");
    case AppProcess::Status::Kind::running:
        return QStringLiteral("In esecuzione");
    case AppProcess::Status::Kind::stopping:
        return QStringLiteral("In arresto");
    case AppProcess::Status::Kind::failed:
        // Only failed carries a code: code 1 gives "Terminata con errore (1)".
        return QStringLiteral("Terminata con errore (%1)").arg(status.code);
    }
    // A kind outside the switch gives empty text; role() likewise falls back to idle.
    return {};
}

PaletteRole role(AppProcess::Status status)
{
    switch (status.kind) {
    case AppProcess::Status::Kind::stopped:
        return PaletteRole::idle;
    case AppProcess::Status::Kind::running:
        return PaletteRole::running;
    case AppProcess::Status::Kind::stopping:
        return PaletteRole::warning;
    case AppProcess::Status::Kind::failed:
        return PaletteRole::stop;
    }
    return PaletteRole::idle;
}

} // namespace StatusLook
