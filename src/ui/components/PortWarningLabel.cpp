/*
 * Builds the warning's text and tooltip from the port, the holding process and, when known, the
 * other app's name, and paints the warning triangle in the palette's warning colour.
 */
#include "ui/components/PortWarningLabel.h"

#include "ui/style/Icons.h"
#include "ui/style/Palette.h"

#include <QPainter>

QString PortWarningLabel::text() const
{
    const PortOwner& owner = conflict.owner;
    // The holder as "name (PID n)", used in both forms of the text.
    const QString holder =
        owner.name + QStringLiteral(" (PID ") + QString::number(owner.pid) + QLatin1Char(')');
    const QString prefix =
        QStringLiteral("Porta ") + QString::number(port) + QStringLiteral(" occupata da ");
    if (otherAppName)
        return prefix + *otherAppName + QStringLiteral(" (") + holder + QLatin1Char(')');
    return prefix + holder;
}

QString PortWarningLabel::toolTip() const
{
    // The tooltip is the text with one sentence appended, so the two always agree.
    return text() + QStringLiteral(". Avviando l'app ti verrà chiesto cosa fare.");
}

void PortWarningLabel::paintIcon(QPainter& painter, const QRectF& rect, const QPalette& palette)
{
    Icons::paint(painter, rect, Symbol::warning, Palette::color(PaletteRole::warning, palette));
}
