#pragma once

#include "app/AppDelegate.h"
#include "ui/settings/SettingsContext.h"
#include "ui/settings/SettingsWindow.h"
#include "ui/style/AppTheme.h"

#include "HTTPTestClient.h"
#include "TestEnvironment.h"

#include <QAbstractButton>
#include <QByteArray>

#include <gtest/gtest.h>

#include <memory>

// The program's objects over a private HOME, as the windowed program owns them, and a settings
// window over them; helpers to act on it as a user would and to reach the HTTP listener.
class SettingsFixture : public testing::Test
{
protected:
    SettingsFixture();
    ~SettingsFixture() override;

    [[nodiscard]] SettingsContext context();
    // A new settings window, shown on the given tab.
    SettingsWindow& openWindow(bool agentsTab = false);

    // The window's widget of that class and name; fails the test when there is none.
    template<typename Widget>
    [[nodiscard]] Widget* find(const char* objectName) const
    {
        auto* widget = window->findChild<Widget*>(QString::fromLatin1(objectName));
        EXPECT_NE(widget, nullptr) << objectName;
        return widget;
    }
    // Clicks a button's middle, as the user does.
    static void click(QAbstractButton* button);
    // A visible caption's text; empty when it is hidden.
    [[nodiscard]] QString shownText(const char* objectName) const;

    // An MCP initialize request with the token to the listener on the port; its status (0: no
    // answer, the port is closed).
    [[nodiscard]] static int initializeStatus(quint16 port, const QString& token);

    TestEnvironment environment;
    AppDelegate delegate;
    AppTheme theme;
    std::unique_ptr<SettingsWindow> window;
};
