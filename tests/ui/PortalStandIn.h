#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>

// The desktop portal's settings as a test needs them: the appearance's color-scheme on a bus
// connection of its own, readable with ReadOne (or, as an older portal, with Read only), and
// announced with SettingChanged when the test changes it.
class PortalStandIn : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    enum class Version
    {
        // Read only, the value wrapped in one more variant.
        first,
        // ReadOne as well.
        second
    };

    PortalStandIn(Version version, uint colorScheme);
    ~PortalStandIn() override;

    [[nodiscard]] bool isRegistered() const { return m_registered; }
    // Changes the value and announces it.
    void setColorScheme(uint colorScheme);

public Q_SLOTS:
    QDBusVariant Read(const QString& settingNamespace, const QString& key);
    QDBusVariant ReadOne(const QString& settingNamespace, const QString& key);

private:
    QDBusConnection m_bus;
    Version m_version;
    uint m_colorScheme;
    bool m_registered = false;
};
