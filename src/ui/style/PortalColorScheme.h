#pragma once

#include <QDBusConnection>
#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QDBusVariant;

// The desktop's light or dark preference, as the XDG desktop portal publishes it
// (org.freedesktop.appearance color-scheme), followed while the program runs.
class PortalColorScheme : public QObject
{
    Q_OBJECT

public:
    static constexpr auto service = "org.freedesktop.portal.Desktop";
    static constexpr auto path = "/org/freedesktop/portal/desktop";
    static constexpr auto interface = "org.freedesktop.portal.Settings";
    static constexpr auto settingNamespace = "org.freedesktop.appearance";
    static constexpr auto settingKey = "color-scheme";
    // A portal that does not answer within this time counts as none.
    static constexpr std::chrono::milliseconds readTimeout{1500};

    explicit PortalColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);

    // True when the desktop prefers dark; false for light, for no preference, and when nobody
    // answered.
    [[nodiscard]] bool prefersDark() const { return m_prefersDark; }

    // Asks the portal once; a change announced meanwhile wins over the answer.
    QCoro::Task<> read();

    // The portal's color-scheme value: 1 prefers dark, anything else does not.
    [[nodiscard]] static std::optional<bool> prefersDarkFromValue(const QVariant& value);

Q_SIGNALS:
    void prefersDarkChanged(bool prefersDark);

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void setPrefersDark(bool prefersDark);

    QDBusConnection m_bus;
    bool m_prefersDark = false;
    // Counts announced changes, so that a slower answer to read() does not undo one.
    quint64 m_changes = 0;
};
