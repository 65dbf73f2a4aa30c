#include "app/AppDelegate.h"
#include "core/ProcessManager.h"
#include "env/EnvEditorRegistry.h"

#include "../core/ProcessManagerTestSupport.h"
#include "ChildGroup.h"
#include "ScriptedPrompter.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

constexpr int deadlineMs = 15000;

class AppDelegateQuit : public testing::Test
{
protected:
    TestEnvironment environment;
    QString folder = environment.root() + QStringLiteral("/project");
    QString marker = environment.root() + QStringLiteral("/terminated");

    void SetUp() override { QDir().mkpath(folder); }

    // An app that notes SIGTERM in the marker file before it ends.
    [[nodiscard]] AppEntry politeApp() const
    {
        return appEntry(QStringLiteral("web"),
                        QStringLiteral("exec sh -c \"trap 'touch %1; exit 0' TERM; echo ready; "
                                       "while true; do sleep 1; done\"")
                            .arg(marker),
                        folder);
    }

    // Starts the app and returns its process group once it runs its own command.
    qint32 startApp(AppDelegate& delegate)
    {
        ProcessManager& manager = delegate.processManager();
        manager.start(politeApp());
        EXPECT_TRUE(waitUntilReady(*manager.process(QStringLiteral("web"))));
        const QList<qint32> groups = manager.runningGroups().keys();
        EXPECT_EQ(groups.size(), 1);
        return groups.value(0);
    }

    // One unsaved edit in a .env file of the app.
    void editEnvFile(AppDelegate& delegate)
    {
        const QString path = folder + QStringLiteral("/.env");
        writeFile(path, "PORT=3000\n");
        EnvEditorModel* model = delegate.envEditors().model(QStringLiteral("web"),
                                                            {QStringLiteral(".env"), path, true});
        ASSERT_NE(model, nullptr);
        model->setValue(QStringLiteral("4000"), 0);
        ASSERT_TRUE(model->hasUnsavedChanges());
    }
};

TEST_F(AppDelegateQuit, QuitStopsTheRunningAppsBeforeTheLoopEnds)
{
    AppDelegate delegate({});
    delegate.finishLaunching();
    const qint32 group = startApp(delegate);
    QSignalSpy ready(&delegate, &AppDelegate::readyToQuit);

    EXPECT_TRUE(QCoro::waitFor(delegate.requestQuit()));

    EXPECT_EQ(ready.count(), 1);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(liveGroupMembers(group), 0);
    EXPECT_FALSE(delegate.processManager().hasActive());
}

TEST_F(AppDelegateQuit, CancellingTheUnsavedEditsQuestionKeepsEverythingRunning)
{
    const auto prompter = std::make_shared<ScriptedPrompter>();
    prompter->replyAlways(QStringLiteral("Annulla"));
    AppDelegate::Interaction interaction;
    interaction.prompter = prompter;
    AppDelegate delegate(interaction);
    delegate.finishLaunching();
    const qint32 group = startApp(delegate);
    editEnvFile(delegate);
    QSignalSpy ready(&delegate, &AppDelegate::readyToQuit);

    EXPECT_FALSE(QCoro::waitFor(delegate.requestQuit()));
    EXPECT_EQ(prompter->asked().size(), 1);
    EXPECT_EQ(ready.count(), 0);
    EXPECT_FALSE(delegate.isQuitting());
    EXPECT_TRUE(delegate.processManager().hasActive());
    EXPECT_GT(liveGroupMembers(group), 0);
    EXPECT_EQ(readFile(folder + QStringLiteral("/.env")), "PORT=3000\n");

    // Asked again, the user now lets the edits go.
    prompter->replyAlways(QStringLiteral("Non salvare"));
    EXPECT_TRUE(QCoro::waitFor(delegate.requestQuit()));
    EXPECT_EQ(prompter->asked().size(), 2);
    EXPECT_EQ(ready.count(), 1);
    EXPECT_EQ(liveGroupMembers(group), 0);
    EXPECT_EQ(readFile(folder + QStringLiteral("/.env")), "PORT=3000\n");
}

TEST_F(AppDelegateQuit, WithoutAWindowUnsavedEditsDoNotHoldTheQuit)
{
    AppDelegate delegate({});
    editEnvFile(delegate);
    QSignalSpy ready(&delegate, &AppDelegate::readyToQuit);

    EXPECT_TRUE(QCoro::waitFor(delegate.requestQuit()));
    EXPECT_EQ(ready.count(), 1);
}

TEST_F(AppDelegateQuit, ASecondRequestDuringTheQuitIsRefused)
{
    AppDelegate delegate({});
    startApp(delegate);
    QSignalSpy ready(&delegate, &AppDelegate::readyToQuit);

    auto first = delegate.requestQuit();
    EXPECT_TRUE(delegate.isQuitting());
    EXPECT_FALSE(QCoro::waitFor(delegate.requestQuit()));
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_EQ(ready.count(), 1);
}

} // namespace
