#pragma once

#include "core/AppStore.h"
#include "core/BrowserCatalog.h"
#include "core/OrphanMonitor.h"
#include "core/PortGuard.h"
#include "core/ProcessManager.h"
#include "core/WindowRouter.h"
#include "env/AppAddresses.h"
#include "env/EnvEditorRegistry.h"
#include "stack/ReadinessTracker.h"
#include "ui/UIContext.h"
#include "ui/main/MainWindow.h"

#include "../core/PortGuardTestSupport.h"
#include "../core/ProcessManagerTestSupport.h"
#include "ScriptedPrompter.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

class AppRowsView;
class QModelIndex;

// The program's real objects over a private HOME, a main window over them whose questions a
// script answers, and helpers to act on its list as a user would. Every app is stopped at the end.
class UIFixture : public testing::Test
{
protected:
    UIFixture();
    ~UIFixture() override;

    [[nodiscard]] UIContext context();

    // Registers an app in a project folder of its own (with a .env file when given). By default
    // it runs until stopped, saying "ready" once up.
    AppEntry addApp(const QString& name, const QString& command = sleeper,
                    const std::optional<QString>& url = std::nullopt, const QByteArray& env = {});

    // A main window with the questions going to `prompter`, shown (it loads the registry).
    MainWindow& openWindow(MainWindow::Parts parts = {});

    [[nodiscard]] AppRowsView& rows();
    [[nodiscard]] QModelIndex rowOf(const QString& appID);
    // Clicks the row's name, as a user selects an app, and lets the window take the request.
    void clickRow(const QString& appID);
    // The ids of the rows shown, top to bottom.
    [[nodiscard]] QStringList shownIDs();
    [[nodiscard]] std::optional<QString> selectedRow();

    TestEnvironment environment;
    QString projects;
    AppStore store;
    ProcessManager manager{std::nullopt};
    BrowserCatalog browsers;
    EnvEditorRegistry envEditors;
    AppAddresses addresses{&store, &envEditors, &manager};
    ReadinessTracker readiness{&manager};
    WindowRouter router;
    OrphanMonitor orphans{std::nullopt};
    // Holds every question until the test answers it; the port guard asks it too.
    std::shared_ptr<ScriptedPrompter> prompter;
    PortGuard guard;
    std::unique_ptr<MainWindow> window;
};
