/*
 * Declares the TraySurface that wraps a QSystemTrayIcon; each override maps one surface operation
 * onto the icon.
 */
#pragma once

#include "ui/tray/TraySurface.h"

#include <QSystemTrayIcon>

// The tray icon through QSystemTrayIcon (a StatusNotifierItem on today's desktops).
class SystemTraySurface : public TraySurface
{
    Q_OBJECT

public:
    explicit SystemTraySurface(QObject* parent = nullptr);

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    void setContextMenu(QMenu* menu) override;
    void setVisible(bool visible) override;
    [[nodiscard]] bool isVisible() const override;
    [[nodiscard]] QRect geometry() const override;
    [[nodiscard]] bool isInTray() const override;

private:
    // A member rather than a pointer, so the icon is created and destroyed with the surface.
    QSystemTrayIcon m_icon;
};
