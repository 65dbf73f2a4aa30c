#pragma once

#include "core/PortConflict.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class QPainter;
class QPalette;
class QRectF;

// What a port warning says: the port, who holds it and, when that is one of the program's own
// apps, its name. The list rows draw only its icon, the detail header the icon and the text.
struct PortWarningLabel
{
    // The icon's side at the small image scale.
    static constexpr int iconSize = 12;

    quint16 port = 0;
    PortConflict conflict;
    // The name of the app whose group holds the port (its id when no registered app has it);
    // none for a foreign holder.
    std::optional<QString> otherAppName;

    bool operator==(const PortWarningLabel&) const = default;

    // "Porta 3000 occupata da node (PID 4242)", or with the app: "Porta 3000 occupata da Api
    // (node (PID 4242))". Also the accessible name.
    [[nodiscard]] QString text() const;
    // The text and what starting the app will bring.
    [[nodiscard]] QString toolTip() const;

    // The warning triangle in the warning colour, filling the square centred in rect.
    static void paintIcon(QPainter& painter, const QRectF& rect, const QPalette& palette);
};
