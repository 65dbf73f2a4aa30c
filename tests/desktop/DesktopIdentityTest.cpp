#include "desktop/DesktopIdentity.h"

#include <QGuiApplication>
#include <QIcon>
#include <QWindow>
#include <gtest/gtest.h>

// The names the launcher entry is matched by (its file name and its StartupWMClass, both checked
// on the installed entry by test_installed_tree), and the icon of windows that set none.
TEST(DesktopIdentity, NamesTheLauncherEntryAndGivesWindowsTheIcon)
{
    DesktopIdentity::apply();
    EXPECT_EQ(QCoreApplication::applicationName(), u"dev.orvane.Deploy");
    EXPECT_EQ(QGuiApplication::desktopFileName(), u"dev.orvane.Deploy");
    const QWindow window;
    EXPECT_FALSE(window.icon().isNull());
    EXPECT_EQ(window.icon().pixmap(32).toImage(),
              QGuiApplication::windowIcon().pixmap(32).toImage());
}
