#include "windowed/WindowlessNotice.h"

#include "core/DesktopNotifications.h"
#include "core/ProcessManager.h"
#include "ui/tray/TrayIcon.h"
#include "windowed/MainWindows.h"

#include <utility>

WindowlessNotice::WindowlessNotice(MainWindows& windows, const TrayIcon& tray,
                                   const ProcessManager& manager, QDBusConnection bus,
                                   QObject* parent)
    : QObject(parent)
    , m_tray(tray)
    , m_manager(manager)
    , m_bus(std::move(bus))
{
    connect(&windows, &MainWindows::allClosed, this, &WindowlessNotice::windowsClosed);
}

QString WindowlessNotice::summary()
{
    return QStringLiteral("Orvane Deploy resta attivo");
}

QString WindowlessNotice::body(int activeCount)
{
    const QString running =
        activeCount == 1 ? QStringLiteral("1 app è ancora in esecuzione.")
                         : QStringLiteral("%1 app sono ancora in esecuzione.").arg(activeCount);
    return running + QStringLiteral(" Avvialo di nuovo per riaprire la finestra.");
}

void WindowlessNotice::windowsClosed()
{
    const int active = m_manager.activeCount();
    if (m_told || active == 0 || m_manager.isStoppingAll() || m_tray.isOnScreen())
        return;
    m_told = true;
    DesktopNotifications::Notification notification;
    notification.summary = summary();
    notification.body = body(active);
    // Nothing to wait for: without a notification service there is no one to tell.
    static_cast<void>(DesktopNotifications::post(m_bus, notification));
}
