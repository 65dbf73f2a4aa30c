#include "core/PortAlert.h"

#include "core/PosixIO.h"

#include <cerrno>

namespace PortAlert {

QString ownerText(const PortOwner& owner)
{
    return owner.name + QStringLiteral(" (PID ") + QString::number(owner.pid) + u')';
}

Prompt foreignHolder(quint16 port, const QString& appName, const PortOwner& owner)
{
    return {QStringLiteral("La porta ") + QString::number(port) + QStringLiteral(" è già usata da ")
                + ownerText(owner),
            appName
                + QStringLiteral(
                    " non potrà mettersi in ascolto su quella porta finché resta occupata."),
            {QStringLiteral("Arresta quel processo"), QStringLiteral("Avvia comunque"),
             QStringLiteral("Annulla")}};
}

Prompt appHolder(quint16 port, const QString& holderName, const PortOwner& owner)
{
    return {QStringLiteral("La porta ") + QString::number(port) + QStringLiteral(" è già usata da ")
                + holderName,
            holderName + QStringLiteral(" è stata avviata da Orvane Deploy (") + ownerText(owner)
                + QStringLiteral(")."),
            {QStringLiteral("Arresta ") + holderName, QStringLiteral("Avvia comunque"),
             QStringLiteral("Annulla")}};
}

Prompt stopFailed(const PortOwner& owner, int errorNumber)
{
    return {QStringLiteral("Impossibile arrestare ") + ownerText(owner),
            errorNumber == EPERM
                ? QStringLiteral("Non hai i permessi per arrestare questo processo: appartiene al "
                                 "sistema o a un altro utente.")
                : PosixIO::errorText(errorNumber),
            {QStringLiteral("OK")}};
}

Prompt notClosed(quint16 port, const PortOwner& owner)
{
    return {
        ownerText(owner) + QStringLiteral(" non si è chiuso"),
        QStringLiteral("Dopo 3 secondi la porta ") + QString::number(port)
            + QStringLiteral(" è ancora occupata. Puoi forzarne l'arresto: il processo non potrà "
                             "salvare nulla."),
        {QStringLiteral("Forza l'arresto"), QStringLiteral("Annulla")}};
}

Prompt killFailed(const PortOwner& owner, int errorNumber)
{
    return {QStringLiteral("Impossibile forzare l'arresto di ") + ownerText(owner),
            PosixIO::errorText(errorNumber),
            {QStringLiteral("OK")}};
}

Prompt stillTaken(quint16 port, const QString& appName)
{
    return {QStringLiteral("La porta ") + QString::number(port)
                + QStringLiteral(" è ancora occupata"),
            QStringLiteral("Puoi avviare ") + appName
                + QStringLiteral(" lo stesso, ma probabilmente non riuscirà a usare la porta."),
            {QStringLiteral("Avvia comunque"), QStringLiteral("Annulla")}};
}

} // namespace PortAlert
