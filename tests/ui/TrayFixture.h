#pragma once

#include "ui/tray/TrayIcon.h"

#include "FakeTraySurface.h"
#include "UIFixture.h"

#include <memory>

class TrayPanel;
class TrayPanelRow;

// The tray icon over the program's real objects, on a stand-in of the system tray whose clicks the
// test plays, following a preferences file of the test's own.
class TrayFixture : public UIFixture
{
protected:
    TrayFixture();

    // The tray over the fixture's objects, or over the given ones.
    void startTray();
    void startTray(const UIContext& trayContext, std::shared_ptr<Prompter> trayPrompter);
    [[nodiscard]] FakeTraySurface* surface() const;
    void setShowsTray(bool shows);
    // A click on the icon, and the panel it opens, exposed.
    [[nodiscard]] TrayPanel& openPanel();
    [[nodiscard]] QList<TrayPanelRow*> panelRows();

    QString preferencesFile;
    // Whether the desktop has a tray to show the icon in, for the surfaces made from now on.
    bool desktopHasTray = true;
    std::unique_ptr<TrayIcon> tray;
};
