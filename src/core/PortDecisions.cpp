#include "core/PortDecisions.h"

#include <QStringList>

namespace PortDecisions {

std::optional<quint16> localPort(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    QString host = url.host(QUrl::FullyDecoded).toLower();
    if (host.startsWith(u'['))
        host.remove(0, 1);
    if (host.endsWith(u']'))
        host.chop(1);
    static const QStringList localHosts{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                                        QStringLiteral("::1"), QStringLiteral("0.0.0.0")};
    if (!localHosts.contains(host))
        return std::nullopt;
    if (const int explicitPort = url.port(-1); explicitPort >= 0)
        return static_cast<quint16>(explicitPort);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http"))
        return 80;
    if (scheme == QLatin1String("https"))
        return 443;
    return std::nullopt;
}

std::optional<quint16> localPort(const std::optional<QUrl>& url)
{
    return url ? localPort(*url) : std::nullopt;
}

std::optional<PortConflict> conflict(const QList<PortOwner>& owners,
                                     const QHash<qint32, QString>& runningGroups,
                                     const QString& appID)
{
    for (const PortOwner& owner : owners) {
        const auto group = runningGroups.constFind(owner.pgid);
        if (group == runningGroups.constEnd())
            return PortConflict::foreign(owner);
        // The app's own earlier group is not in its way.
        if (group.value() != appID)
            return PortConflict::brevant(group.value(), owner);
    }
    return std::nullopt;
}

} // namespace PortDecisions
