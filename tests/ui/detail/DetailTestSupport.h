#pragma once

#include "../../core/PortGuardTestSupport.h"
#include "../../core/ProcessManagerTestSupport.h"
#include "../log/LogTestSupport.h"
#include "core/BrowserCatalog.h"
#include "core/WindowRouter.h"
#include "env/AppAddresses.h"
#include "env/EnvEditorRegistry.h"
#include "stack/ReadinessTracker.h"
#include "ui/UIContext.h"
#include "ui/detail/AppDetailView.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The detail pane of one registered app, on screen in an active window, over real objects: an
// app registry in the test's folder, a process manager, a port guard whose alerts a script
// answers, the browser catalogue, the .env editors and the apps' addresses.
class DetailFixture : public ::testing::Test
{
protected:
    // Registers the app (its folder is made inside the test's folder) and shows its detail.
    void showApp(AppEntry entry)
    {
        entry.folder = environment.root() + QStringLiteral("/project");
        QDir().mkpath(entry.folder);
        auto added = checker.store.add(entry);
        ASSERT_TRUE(added.has_value()) << added.error().description().toStdString();
        stored = *added;
        detail = std::make_unique<AppDetailView>(context(), stored);
        detail->resize(960, 900);
        detail->show();
        detail->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(detail.get()));
        if (stored.url) {
            ASSERT_TRUE(waitForOutput([&] { return detail->resolution().has_value(); }));
        }
    }

    [[nodiscard]] UIContext context()
    {
        return UIContext{.store = checker.store,
                         .processManager = checker.manager,
                         .browsers = browsers,
                         .envEditors = editors,
                         .addresses = addresses,
                         .readiness = readiness,
                         .router = router,
                         .portGuard = &checker.guard};
    }

    [[nodiscard]] AppProcess& process() { return *checker.manager.process(stored.id); }

    template<typename T>
    [[nodiscard]] T* find(const QString& name) const
    {
        T* found = detail->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    void press(QKeyCombination keys) const
    {
        QTest::keyClick(detail.get(), keys.key(), keys.keyboardModifiers());
    }

    [[nodiscard]] int startLines()
    {
        int count = 0;
        for (const LogLine& line : process().lines())
            count += line.text.startsWith(QStringLiteral("▶ Avvio")) ? 1 : 0;
        return count;
    }

    TestEnvironment environment;
    Checker checker{environment.root()};
    BrowserCatalog browsers;
    EnvEditorRegistry editors{environment.root() + QStringLiteral("/backups")};
    AppAddresses addresses{&checker.store, &editors, &checker.manager};
    ReadinessTracker readiness{&checker.manager};
    WindowRouter router;
    AppEntry stored;
    std::unique_ptr<AppDetailView> detail;
};

// A long-running app, named "web".
inline AppEntry webApp()
{
    AppEntry entry;
    entry.name = QStringLiteral("web");
    entry.command = sleeper;
    return entry;
}
