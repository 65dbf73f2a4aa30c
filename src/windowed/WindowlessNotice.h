#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

class MainWindows;
class ProcessManager;
class TrayIcon;

// Closing the main window leaves the program and its apps running. Where no tray icon shows that
// (a desktop without a tray, or the icon turned off), nothing on screen would: the first time it
// happens in a run while apps are running, a desktop notification says so and how to bring the
// window back. Not while every app is being stopped (a quit, "Ferma tutto"): they will not go on.
class WindowlessNotice : public QObject
{
    Q_OBJECT

public:
    // Every object must outlive the notice.
    WindowlessNotice(MainWindows& windows, const TrayIcon& tray, const ProcessManager& manager,
                     QDBusConnection bus = QDBusConnection::sessionBus(),
                     QObject* parent = nullptr);

    // "Orvane Deploy resta attivo" and its body, for that many active apps.
    [[nodiscard]] static QString summary();
    [[nodiscard]] static QString body(int activeCount);

private:
    void windowsClosed();

    const TrayIcon& m_tray;
    const ProcessManager& m_manager;
    QDBusConnection m_bus;
    bool m_told = false;
};
