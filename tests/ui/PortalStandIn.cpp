#include "PortalStandIn.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {

constexpr auto service = "org.freedesktop.portal.Desktop";
constexpr auto path = "/org/freedesktop/portal/desktop";
constexpr auto interface = "org.freedesktop.portal.Settings";

} // namespace

PortalStandIn::PortalStandIn(Version version, uint colorScheme)
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                          QStringLiteral("portal-stand-in")))
    , m_version(version)
    , m_colorScheme(colorScheme)
{
    // m_registered is true only if both the object and the well-known name were taken. Because of
    // the short-circuit &&, registerService is not tried when registerObject fails.
    m_registered =
        m_bus.registerObject(QString::fromLatin1(path), this, QDBusConnection::ExportAllSlots)
        && m_bus.registerService(QString::fromLatin1(service));
}

PortalStandIn::~PortalStandIn()
{
    // The service name is released before the object is unregistered, and the named connection is
    // dropped last.
    m_bus.unregisterService(QString::fromLatin1(service));
    m_bus.unregisterObject(QString::fromLatin1(path));
    QDBusConnection::disconnectFromBus(QStringLiteral("portal-stand-in"));
}

void PortalStandIn::setColorScheme(uint colorScheme)
{
    m_colorScheme = colorScheme;
    QDBusMessage signal =
        QDBusMessage::createSignal(QString::fromLatin1(path), QString::fromLatin1(interface),
                                   QStringLiteral("SettingChanged"));
    // The signal carries the namespace, the key and the new value wrapped in a QDBusVariant.
    signal << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
           << QVariant::fromValue(QDBusVariant(colorScheme));
    m_bus.send(signal);
}

// Read nests the value twice, a variant inside the reply's variant, while ReadOne below wraps it
// once. Any other namespace or key gets an empty string.
QDBusVariant PortalStandIn::Read(const QString& settingNamespace, const QString& key)
{
    if (settingNamespace != QStringLiteral("org.freedesktop.appearance")
        || key != QStringLiteral("color-scheme")) {
        return QDBusVariant(QString());
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(m_colorScheme)));
}

// When it is not refused, the reply carries the scheme in a single variant; keys other than
// color-scheme get an empty string.
QDBusVariant PortalStandIn::ReadOne(const QString& settingNamespace, const QString& key)
{
    if (m_version == Version::first) {
        // An older portal answers as for any method it does not have.
        sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("No such method ReadOne"));
        return {};
    }
    if (settingNamespace != QStringLiteral("org.freedesktop.appearance")
        || key != QStringLiteral("color-scheme")) {
        return QDBusVariant(QString());
    }
    return QDBusVariant(m_colorScheme);
}
