/*
 * Tests the detail pane's header and actions against real processes run by the checker's process
 * manager. They cover how start, stop and restart follow the app through running, stopping and
 * stopped, the restart hint after a saved env file, the texts and shortcuts of the actions,
 * Ctrl+F, the tab order, the edit and delete signals, and the readiness caption. Keyboard
 * shortcuts go through press(), and state that changes asynchronously is awaited with waitUntil,
 * waitForOutput, waitUntilReady or waitUntilInactive, most with timeouts of up to 15 s.
 */
#include "DetailTestSupport.h"
#include "LoopbackListener.h"

#include "ui/components/CaptionLabel.h"
#include "ui/detail/DetailActions.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>

namespace {

using Kind = AppProcess::Status::Kind;

// An empty subclass, so that TEST_F gets a suite name over DetailFixture's setup.
class AppDetailViewTest : public DetailFixture
{
};

TEST_F(AppDetailViewTest, TheShortcutsStartStopAndRestartTheApp)
{
    showApp(webApp());
    auto* start = find<QAbstractButton>(QStringLiteral("startButton"));
    auto* stop = find<QAbstractButton>(QStringLiteral("stopButton"));
    auto* restart = find<QAbstractButton>(QStringLiteral("restartButton"));
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_FALSE(restart->isEnabled());

    press(Qt::CTRL | Qt::Key_Period);        // nothing to stop
    press(Qt::CTRL | Qt::SHIFT | Qt::Key_R); // nothing to restart
    // No log line means neither shortcut started anything while the app was stopped.
    EXPECT_TRUE(process().lines().isEmpty());

    press(Qt::CTRL | Qt::Key_R);
    // First the status turns to running, then the app must report ready before the buttons are
    // checked.
    ASSERT_TRUE(waitForOutput([&] { return process().status().kind == Kind::running; }));
    ASSERT_TRUE(waitUntilReady(process()));
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_TRUE(restart->isEnabled());

    press(Qt::CTRL | Qt::SHIFT | Qt::Key_R);
    // A restart is counted as a second start line (startLines counts lines beginning with the
    // start marker) with the status back at running.
    ASSERT_TRUE(waitUntil(
        [&] { return startLines() == 2 && process().status().kind == Kind::running; }, 15000));
    // Two ready lines, one per run, show that the second run finished starting.
    ASSERT_TRUE(
        waitUntil([&] { return texts(process()).count(QStringLiteral("ready")) == 2; }, 15000));

    press(Qt::CTRL | Qt::Key_Period);
    // Ctrl+Period stops the app, and start is enabled again once it is inactive.
    ASSERT_TRUE(waitUntilInactive(process()));
    EXPECT_EQ(process().status().kind, Kind::stopped);
    EXPECT_TRUE(start->isEnabled());
}

TEST_F(AppDetailViewTest, AStoppingAppOffersNoActionAndShowsASpinner)
{
    AppEntry entry = webApp();
    // The stubborn command keeps the app in the stopping state until it is killed after the grace
    // period, which leaves time to look at the pane.
    entry.command = stubborn;
    showApp(entry);
    auto* spinner = find<QWidget>(QStringLiteral("stoppingSpinner"));
    EXPECT_FALSE(spinner->isVisible());
    press(Qt::CTRL | Qt::Key_R);
    ASSERT_TRUE(waitUntilReady(process()));
    press(Qt::CTRL | Qt::Key_Period);
    // The status is checked straight after the key press, so stop must set stopping before press
    // returns.
    ASSERT_EQ(process().status().kind, Kind::stopping);
    for (const char* name : {"startButton", "stopButton", "restartButton"})
        EXPECT_FALSE(find<QAbstractButton>(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(spinner->isVisible());
    // Ctrl+R while stopping starts nothing: there is still only one start line.
    press(Qt::CTRL | Qt::Key_R);
    EXPECT_EQ(startLines(), 1);
    // Once the process is killed the spinner goes away.
    ASSERT_TRUE(waitUntilInactive(process())); // killed after the grace period
    EXPECT_FALSE(spinner->isVisible());
}

TEST_F(AppDetailViewTest, TheRestartHintComesWithEnvChangesWhileRunningAndGoesWithTheApp)
{
    showApp(webApp());
    auto* hint = find<QWidget>(QStringLiteral("restartHint"));
    detail->envFileSaved(); // stopped: nothing to restart
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(detail->needsRestart());

    press(Qt::CTRL | Qt::Key_R);
    ASSERT_TRUE(waitUntilReady(process()));
    // A save while running shows the hint and makes needsRestart true.
    detail->envFileSaved();
    EXPECT_TRUE(hint->isVisible());
    // Closing the hint dismisses it and also clears needsRestart.
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("restartHintClose")), Qt::LeftButton);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(detail->needsRestart());

    detail->envFileSaved();
    ASSERT_TRUE(hint->isVisible());
    // The hint's button restarts the app, and the hint hides at once, before the new run is ready.
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("restartHintButton")), Qt::LeftButton);
    EXPECT_FALSE(hint->isVisible());
    ASSERT_TRUE(
        waitUntil([&] { return texts(process()).count(QStringLiteral("ready")) == 2; }, 15000));
    EXPECT_EQ(startLines(), 2);
    EXPECT_FALSE(hint->isVisible()); // the restart's own stop does not bring it back

    detail->envFileSaved();
    ASSERT_TRUE(hint->isVisible());
    // Stopping through the manager instead of the pane also removes the hint and clears
    // needsRestart.
    checker.manager.stop(stored.id);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(detail->needsRestart());
    ASSERT_TRUE(waitUntilInactive(process()));
    // A fresh start after that stop does not bring the hint back.
    press(Qt::CTRL | Qt::Key_R);
    ASSERT_TRUE(waitUntilReady(process()));
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(AppDetailViewTest, TheActionsHaveNamesAndTheirShortcuts)
{
    showApp(webApp());
    const DetailActions& actions = detail->actions();
    // Each action with its expected text and shortcut; an empty QKeySequence means no shortcut.
    struct Expected
    {
        QAction* action;
        const char* text;
        QKeySequence keys;
    };
    const Expected expected[] = {
        {&actions.startAction(), "Avvia", QKeySequence(Qt::CTRL | Qt::Key_R)},
        {&actions.stopAction(), "Arresta", QKeySequence(Qt::CTRL | Qt::Key_Period)},
        {&actions.restartAction(), "Riavvia", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R)},
        {&actions.openAction(), "Apri", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {&actions.editAction(), "Modifica…", QKeySequence()},
        {&actions.deleteAction(), "Elimina…", QKeySequence()},
    };
    for (const Expected& e : expected) {
        // fromUtf8 because two texts end in an ellipsis character, which Latin-1 cannot hold.
        EXPECT_EQ(e.action->text(), QString::fromUtf8(e.text));
        EXPECT_EQ(e.action->shortcut(), e.keys) << e.text;
    }
    // Each button of the header must have a non-empty accessible name for screen readers.
    for (const char* name :
         {"startButton", "stopButton", "restartButton", "editButton", "deleteButton"}) {
        EXPECT_FALSE(find<QAbstractButton>(QString::fromLatin1(name))->accessibleName().isEmpty())
            << name;
    }
}

TEST_F(AppDetailViewTest, CtrlFSearchesTheLogFromAnywhereInThePane)
{
    showApp(webApp());
    // Focus is put on the edit button, far from the log, so the shortcut must work across the
    // whole pane.
    find<QAbstractButton>(QStringLiteral("editButton"))->setFocus();
    auto* searchBar = find<QWidget>(QStringLiteral("logSearchBar"));
    EXPECT_FALSE(searchBar->isVisible());
    press(Qt::CTRL | Qt::Key_F);
    EXPECT_TRUE(searchBar->isVisible());
    // The search field takes the focus, so typing goes straight to the search.
    EXPECT_TRUE(find<QWidget>(QStringLiteral("logSearchField"))->hasFocus());
}

TEST_F(AppDetailViewTest, TabGoesThroughThePaneInTheOrderItIsRead)
{
    AppEntry entry = webApp();
    entry.url = QStringLiteral("http://localhost:5173");
    showApp(entry);
    // Running, so that the open button, made once the address resolved, takes the focus too.
    checker.manager.start(stored);
    ASSERT_TRUE(waitUntilReady(process()));

    // The walk starts at stop because start is disabled while the app runs.
    find<QAbstractButton>(QStringLiteral("stopButton"))->setFocus();
    QStringList stops;
    // At most 20 Tab presses, so a chain that never reaches detailScroll fails instead of looping
    // forever.
    for (int i = 0; i < 20; ++i) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (focused->objectName() == u"detailScroll")
            break; // round to the start
        // A label with a link stops once on itself and once on the link.
        if (stops.isEmpty() || stops.constLast() != focused->objectName())
            stops.append(focused->objectName());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // The expected reading order runs from header buttons through the folder and address to the
    // log's controls and view.
    EXPECT_EQ(stops,
              (QStringList{"stopButton", "restartButton", "openButton", "editButton",
                           "deleteButton", "revealFolderButton", "addressText", "logFindButton",
                           "logFollowSwitch", "logClearButton", "logView"}));
}

TEST_F(AppDetailViewTest, EditAndDeleteAreReportedWithTheEntry)
{
    showApp(webApp());
    QList<AppEntry> edited;
    QList<AppEntry> deleted;
    // The lambdas fill lists on the test's stack; the connections end with the pane, which is
    // destroyed before the lists.
    QObject::connect(detail.get(), &AppDetailView::editRequested,
                     [&](const AppEntry& e) { edited.append(e); });
    QObject::connect(detail.get(), &AppDetailView::deleteRequested,
                     [&](const AppEntry& e) { deleted.append(e); });
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("editButton")), Qt::LeftButton);
    QTest::mouseClick(find<QAbstractButton>(QStringLiteral("deleteButton")), Qt::LeftButton);
    // Both signals carry the stored entry, with the id and folder the store gave it, not the one
    // built by webApp().
    EXPECT_EQ(edited, QList<AppEntry>{stored});
    EXPECT_EQ(deleted, QList<AppEntry>{stored});
}

} // namespace

TEST_F(AppDetailViewTest, TheHeaderSaysWhatTheAppWaitsForUntilItAnswers)
{
    // The listener needs a real free port; zero means none was found.
    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    // The same folder showApp gives the app, so listen.py is written beside the command that runs
    // it.
    const QString folder = environment.root() + QStringLiteral("/project");
    QDir().mkpath(folder);
    writeLoopbackListener(folder);
    AppEntry web = webApp();
    web.command = QStringLiteral("exec python3 listen.py %1 1.5").arg(port);
    web.url = QStringLiteral("http://localhost:%1/").arg(port);
    showApp(web);
    auto* caption = find<CaptionLabel>(QStringLiteral("readinessCaption"));
    // Before the app starts, no readiness caption is shown.
    EXPECT_FALSE(caption->isVisible());

    checker.manager.start(stored);
    // While the port does not answer, the caption begins with the port: for port 5000 it starts
    // "in attesa di :5000, ".
    const QString waiting = QStringLiteral("in attesa di :%1, ").arg(port);
    ASSERT_TRUE(waitUntil([&] { return caption->text().startsWith(waiting); }, 10000))
        << caption->text().toStdString();
    EXPECT_TRUE(caption->isVisible());
    // Once the listener answers, the caption turns to the ready text.
    ASSERT_TRUE(
        waitUntil([&] { return caption->text().startsWith(QStringLiteral("pronta in ")); }, 15000))
        << caption->text().toStdString();
    // The accessible name follows the text, so screen readers hear the same state.
    EXPECT_EQ(caption->accessibleName(), caption->text());

    checker.manager.stop(stored.id);
    // Stopping hides the caption at once.
    EXPECT_FALSE(caption->isVisible());
}
