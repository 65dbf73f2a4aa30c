#pragma once

#include "ui/tray/TraySurface.h"

#include <QMenu>
#include <QPointer>

// Stands in for the system tray: records what the program shows on it and plays the user's
// clicks, on a desktop with a tray or without one. Every one made is counted, so that a test can
// tell an icon taken away from one kept.
class FakeTraySurface : public TraySurface
{
    Q_OBJECT

public:
    FakeTraySurface();
    ~FakeTraySurface() override;

    void setIcon(const QIcon& icon) override { m_icon = icon; }
    void setToolTip(const QString& text) override { m_toolTip = text; }
    void setContextMenu(QMenu* menu) override { m_menu = menu; }
    void setVisible(bool visible) override { m_visible = visible; }
    [[nodiscard]] bool isVisible() const override { return m_visible; }
    [[nodiscard]] QRect geometry() const override { return {600, 0, 24, 24}; }
    [[nodiscard]] bool isInTray() const override { return m_inTray; }

    [[nodiscard]] const QIcon& icon() const { return m_icon; }
    [[nodiscard]] const QString& toolTip() const { return m_toolTip; }
    [[nodiscard]] QMenu* contextMenu() const { return m_menu; }
    void click() { Q_EMIT clicked(); }
    // A desktop without a tray (stock GNOME): the icon is nowhere on screen.
    void setInTray(bool inTray) { m_inTray = inTray; }

    // How many surfaces exist now, and how many were ever made.
    static int alive;
    static int made;

private:
    QIcon m_icon;
    QString m_toolTip;
    QPointer<QMenu> m_menu;
    bool m_visible = false;
    bool m_inTray = true;
};
