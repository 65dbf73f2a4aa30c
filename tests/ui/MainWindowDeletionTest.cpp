/*
 * Drives deleting an app from the main window's list with the Delete key, while a scripted
 * prompter holds each question until the test answers it. The tests check the confirmation's
 * wording and buttons, and that deleting removes the app from list, store and selection. They also
 * check that a running app's process group ends, that cancelling keeps everything, and that a
 * registry file that cannot be written produces an alert.
 */
#include "ui/main/AppListView.h"
#include "ui/main/AppRowsView.h"
#include "ui/main/SelectionGuard.h"

#include "ChildGroup.h"
#include "UIFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

class Deletion : public UIFixture
{
protected:
    // Selects the app and presses Delete in the list, as a keyboard user does.
    void pressDelete(const QString& appID)
    {
        // Selects the row first, then gives the list the focus a keyboard user would have before
        // pressing Delete.
        clickRow(appID);
        rows().setFocus();
        QTest::keyClick(&rows(), Qt::Key_Delete);
    }
};

TEST_F(Deletion, ARunningAppIsStoppedAndItsGroupEnds)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    const AppEntry api = addApp(QStringLiteral("Api"));
    openWindow();
    manager.start(web);
    ASSERT_TRUE(waitUntilReady(*manager.process(web.id)));
    // Only the started web app runs, so exactly one process group exists; its id is kept so the
    // test can watch it end after the deletion.
    const QList<qint32> groups = manager.runningGroups().keys();
    ASSERT_EQ(groups.size(), 1);

    pressDelete(web.id);
    // The question waits unanswered, so its fields can be checked before the reply.
    ASSERT_EQ(prompter->pendingCount(), 1);
    const Prompt& question = prompter->pending(0);
    EXPECT_EQ(question.message, "Eliminare «Web»?");
    EXPECT_EQ(question.informativeText,
              "L'applicativo viene tolto dall'elenco. La cartella del progetto non viene toccata.");
    EXPECT_EQ(question.buttons, (QStringList{"Elimina", "Annulla"}));
    // Elimina at index 0 is marked destructive, and Annulla at index 1 is the default, so the
    // default answer keeps the app.
    EXPECT_EQ(question.destructiveButton, 0);
    EXPECT_EQ(question.defaultButton, 1);
    EXPECT_EQ(question.window, window.get());

    // The list, store and selection are checked straight after the answer; the process group may
    // take longer to end, so it is polled.
    prompter->answer(0, QStringLiteral("Elimina"));
    EXPECT_EQ(shownIDs(), QStringList{api.id});
    EXPECT_EQ(store.apps().size(), 1);
    EXPECT_FALSE(window->selectionGuard().selection().has_value());
    EXPECT_TRUE(waitUntil([&] { return liveGroupMembers(groups.first()) == 0; }, 15000));
    // Deletion only drops the registry entry; the project folder stays on disk.
    EXPECT_TRUE(QDir(web.folder).exists());
}

TEST_F(Deletion, TheSelectionStaysEmptyWhenTheFocusComesBackToTheList)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    const AppEntry api = addApp(QStringLiteral("Api"));
    openWindow();
    // The window must be active for focus to come back to the list the way it does for a user.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    pressDelete(web.id);
    ASSERT_EQ(prompter->pendingCount(), 1);
    // The question takes the focus while it is on screen and gives it back when it closes.
    window->findChild<QWidget*>(QStringLiteral("filterField"))->setFocus();
    prompter->answer(0, QStringLiteral("Elimina"));
    // ActiveWindowFocusReason imitates the focus coming back when the question closes;
    // processEvents lets any queued reaction run before the checks.
    rows().setFocus(Qt::ActiveWindowFocusReason);
    QCoreApplication::processEvents();

    EXPECT_FALSE(window->selectionGuard().selection().has_value());
    EXPECT_EQ(selectedRow(), std::nullopt);
    EXPECT_EQ(shownIDs(), QStringList{api.id});
}

TEST_F(Deletion, CancelKeepsTheAppRunningAndSelected)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    openWindow();
    manager.start(web);
    ASSERT_TRUE(waitUntilReady(*manager.process(web.id)));

    pressDelete(web.id);
    ASSERT_EQ(prompter->pendingCount(), 1);
    prompter->answer(0, QStringLiteral("Annulla"));
    EXPECT_EQ(shownIDs(), QStringList{web.id});
    // Cancelling leaves the app listed, selected and still running.
    EXPECT_EQ(window->selectionGuard().selection(), web.id);
    EXPECT_EQ(manager.process(web.id)->status(), AppProcess::Status::running());
}

TEST_F(Deletion, ARegistryThatCannotBeWrittenShowsItsErrorInTheAlert)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    openWindow();
    // A folder where the registry's file was: the replacement of the file fails.
    ASSERT_TRUE(QFile::remove(store.filePath()));
    ASSERT_TRUE(QDir().mkpath(store.filePath()));

    pressDelete(web.id);
    prompter->answer(0, QStringLiteral("Elimina"));
    // Two prompts were asked: the confirmation, then the error alert.
    ASSERT_EQ(prompter->asked().size(), 2);
    const Prompt& alert = prompter->asked().constLast();
    EXPECT_EQ(alert.message, "Si è verificato un errore");
    EXPECT_FALSE(alert.informativeText.isEmpty());
    EXPECT_EQ(alert.buttons, QStringList{"OK"});
    // The list keeps what the registry holds.
    EXPECT_EQ(shownIDs(), QStringList{web.id});
    // Answers the alert so that it does not stay pending after the test.
    prompter->answer(0, QStringLiteral("OK"));
}

} // namespace
