/*
 * Builds and drives a TrayIcon for the tray tests. startTray gives the icon a factory that makes a
 * FakeTraySurface whenever the icon needs one, and a preferences file under the test's root that
 * setShowsTray writes through GeneralSettings. openPanel and panelRows then reach the panel by
 * clicking that surface.
 */
#include "TrayFixture.h"

#include "core/GeneralSettings.h"
#include "ui/tray/TrayPanel.h"
#include "ui/tray/TrayPanelRow.h"

#include <QTest>

TrayFixture::TrayFixture()
    : preferencesFile(environment.root() + QStringLiteral("/preferences.json"))
{}

void TrayFixture::startTray()
{
    startTray(context(), prompter);
}

void TrayFixture::startTray(const UIContext& trayContext, std::shared_ptr<Prompter> trayPrompter)
{
    tray = std::make_unique<TrayIcon>(
        trayContext, std::move(trayPrompter),
        [this] {
            auto surface = std::make_unique<FakeTraySurface>();
            surface->setInTray(desktopHasTray);
            return surface;
        },
        preferencesFile);
    ASSERT_TRUE(tray->start().has_value());
}

FakeTraySurface* TrayFixture::surface() const
{
    // The cast holds only while the tray was built with a factory of FakeTraySurface, as both
    // startTray overloads build it.
    return static_cast<FakeTraySurface*>(tray->surface());
}

void TrayFixture::setShowsTray(bool shows)
{
    ASSERT_TRUE(GeneralSettings(Preferences(preferencesFile)).setShowsMenuBarExtra(shows));
}

TrayPanel& TrayFixture::openPanel()
{
    surface()->click();
    EXPECT_TRUE(tray->panel());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(tray->panel()));
    return *tray->panel();
}

QList<TrayPanelRow*> TrayFixture::panelRows()
{
    return tray->panel()->findChildren<TrayPanelRow*>(QStringLiteral("trayRow"));
}
