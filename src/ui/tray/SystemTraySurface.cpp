/*
 * Implements the tray surface over one QSystemTrayIcon held by value. Every setter and query
 * forwards to that icon, and its activation reasons are narrowed to the single clicked signal.
 */
#include "ui/tray/SystemTraySurface.h"

SystemTraySurface::SystemTraySurface(QObject* parent)
    : TraySurface(parent)
{
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Context activations are left to the icon's own context menu, and double clicks
                // emit nothing.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::MiddleClick)
                    Q_EMIT clicked();
            });
}

void SystemTraySurface::setIcon(const QIcon& icon)
{
    m_icon.setIcon(icon);
}

void SystemTraySurface::setToolTip(const QString& text)
{
    m_icon.setToolTip(text);
}

void SystemTraySurface::setContextMenu(QMenu* menu)
{
    m_icon.setContextMenu(menu);
}

void SystemTraySurface::setVisible(bool visible)
{
    m_icon.setVisible(visible);
}

bool SystemTraySurface::isVisible() const
{
    return m_icon.isVisible();
}

QRect SystemTraySurface::geometry() const
{
    return m_icon.geometry();
}

bool SystemTraySurface::isInTray() const
{
    // Reports whether the desktop offers a tray at all, not whether this icon is currently shown
    // in it.
    return QSystemTrayIcon::isSystemTrayAvailable();
}
