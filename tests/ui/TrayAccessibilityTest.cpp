/*
 * Checks the tray panel as a screen reader and a keyboard user meet it. Each test starts the tray
 * through TrayFixture, adds apps and opens the panel. It then walks Qt's accessibility tree from
 * the application to the panel's window, finds controls by role and name and presses them through
 * the action interface, or moves the focus with Tab and compares the order. Several tests wait for
 * a row's resolution before looking for its open button. The last tests check how the panel closes
 * and how it fits a small screen with thirty apps.
 */
#include "ui/tray/TrayPanel.h"
#include "ui/tray/TrayPanelRow.h"

#include "../core/DesktopEntries.h"
#include "TrayFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

// What a screen reader reaches of the panel, through Qt's accessibility tree as the AT-SPI bridge
// walks it: from the application down, by name and role, pressing buttons through the action
// interface.
class TrayAccessibility : public TrayFixture
{
protected:
    using Match = std::function<bool(QAccessibleInterface*)>;

    // Depth-first and pre-order: the node itself, then each child in turn, returning the first
    // match; a null node ends only its branch.
    [[nodiscard]] static QAccessibleInterface* find(QAccessibleInterface* from, const Match& match)
    {
        if (!from)
            return nullptr;
        if (match(from))
            return from;
        for (int i = 0; i < from->childCount(); ++i) {
            if (QAccessibleInterface* found = find(from->child(i), match))
                return found;
        }
        return nullptr;
    }

    [[nodiscard]] static QAccessibleInterface* named(QAccessibleInterface* from,
                                                     const QString& name, QAccessible::Role role)
    {
        // Role and name must both match: a row's Grouping and its name button share the app's
        // name, and the role tells them apart.
        return find(from, [&](QAccessibleInterface* node) {
            return node->role() == role && node->text(QAccessible::Name) == name;
        });
    }

    // The panel among the application's windows, as the bridge lists them.
    [[nodiscard]] static QAccessibleInterface* panelNode()
    {
        // Only the application's direct children with the Window role count; the name is matched
        // by its start because it gains a count of running apps once one runs.
        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
        for (int i = 0; application && i < application->childCount(); ++i) {
            QAccessibleInterface* window = application->child(i);
            if (window && window->role() == QAccessible::Window
                && window->text(QAccessible::Name).startsWith(QStringLiteral("Orvane Deploy")))
                return window;
        }
        return nullptr;
    }

    // Checks that the press action is offered before doing it; a null button or a missing action
    // interface ends this helper before either is used.
    static void press(QAccessibleInterface* button)
    {
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->actionInterface(), nullptr);
        EXPECT_TRUE(button->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::pressAction()));
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
};

TEST_F(TrayAccessibility, EveryControlIsFoundByNameAndPressed)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    addApp(QStringLiteral("Api"), sleeper, QStringLiteral("http://localhost:3999"));
    startTray();
    static_cast<void>(openPanel());
    // Row 1 is Api, the app with an address, whose open button is looked for below.
    ASSERT_TRUE(waitUntil([&] { return panelRows().at(1)->resolution().has_value(); }));

    QAccessibleInterface* panel = panelNode();
    ASSERT_NE(panel, nullptr) << "the panel is not among the application's windows";
    EXPECT_EQ(panel->text(QAccessible::Name), "Orvane Deploy");
    for (const QString& app : {QStringLiteral("Web"), QStringLiteral("Api")}) {
        // Each row is a Grouping named after its app, holding the name button, the start toggle
        // and a Client for the stopped status.
        QAccessibleInterface* row = named(panel, app, QAccessible::Grouping);
        ASSERT_NE(row, nullptr) << app.toStdString();
        EXPECT_NE(named(row, app, QAccessible::Button), nullptr) << app.toStdString();
        EXPECT_NE(named(row, QStringLiteral("Avvia ") + app, QAccessible::Button), nullptr);
        EXPECT_NE(named(row, QStringLiteral("Fermo"), QAccessible::Client), nullptr);
    }
    // Only Api has an address, so only its row has the open-in-browser button.
    EXPECT_NE(named(named(panel, QStringLiteral("Api"), QAccessible::Grouping),
                    QStringLiteral("Apri nel browser"), QAccessible::Button),
              nullptr);
    QAccessibleInterface* stopAll =
        named(panel, QStringLiteral("Ferma tutto"), QAccessible::Button);
    ASSERT_NE(stopAll, nullptr);
    // Stop-all is disabled while nothing runs.
    EXPECT_TRUE(stopAll->state().disabled);
    EXPECT_NE(named(panel, QStringLiteral("Apri Orvane Deploy"), QAccessible::Button), nullptr);
    EXPECT_NE(named(panel, QStringLiteral("Esci da Orvane Deploy"), QAccessible::Button), nullptr);

    press(named(panel, QStringLiteral("Avvia Web"), QAccessible::Button));
    ASSERT_TRUE(waitUntilReady(*manager.process(web.id)));
    // With one app running the panel's name adds the count.
    EXPECT_EQ(panel->text(QAccessible::Name), "Orvane Deploy, 1 app attive");
    EXPECT_FALSE(
        named(panel, QStringLiteral("Ferma tutto"), QAccessible::Button)->state().disabled);
    // The same toggle now carries the stop label, so it is found again under its new name.
    press(named(panel, QStringLiteral("Arresta Web"), QAccessible::Button));
    EXPECT_TRUE(waitUntilInactive(*manager.process(web.id)));

    // Pressing the app's name leaves its selection pending in the router and closes the panel.
    press(named(panel, QStringLiteral("Web"), QAccessible::Button));
    EXPECT_TRUE(waitUntil([&] { return router.pendingSelection() == web.id; }));
    EXPECT_TRUE(waitUntil([&] { return tray->panel() == nullptr; }));
}

TEST_F(TrayAccessibility, TabVisitsTheControlsTopToBottomAndEscapeCloses)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    addApp(QStringLiteral("Api"), sleeper, QStringLiteral("http://localhost:3999"));
    startTray();
    TrayPanel& panel = openPanel();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    // Apps that appear while the panel is open take their place in the order too.
    addApp(QStringLiteral("Docs"));
    // The count is checked first so that control(2, ...) below names a real row.
    ASSERT_EQ(panelRows().size(), 3);
    ASSERT_TRUE(waitUntil([&] { return panelRows().at(1)->resolution().has_value(); }));

    // Looks a control up by object name inside the row at that index.
    const auto control = [&](int row, const char* name) {
        return panelRows().at(row)->findChild<QWidget*>(QString::fromLatin1(name));
    };
    // "Ferma tutto" is disabled while nothing runs, and Web has no address to open.
    const QList<QWidget*> expected{
        control(0, "trayRowName"),
        control(0, "trayRowToggle"),
        control(1, "trayRowName"),
        control(1, "trayRowOpen"),
        control(1, "trayRowToggle"),
        control(2, "trayRowName"),
        control(2, "trayRowToggle"),
        panel.findChild<QWidget*>(QStringLiteral("trayOpenMainButton")),
        panel.findChild<QWidget*>(QStringLiteral("trayQuitButton")),
    };
    // One Tab per remaining expected widget from the first row's name; every focus is recorded, so
    // a wrong order shows in full.
    control(0, "trayRowName")->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited{QApplication::focusWidget()};
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget());
    }
    EXPECT_EQ(visited, expected);

    // The run toggle works from the keyboard.
    control(0, "trayRowToggle")->setFocus(Qt::TabFocusReason);
    // Space on the focused toggle starts Web; Escape then goes to that same focused widget and
    // closes the panel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(waitUntilReady(*manager.process(web.id)));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return tray->panel() == nullptr; }));
}

TEST_F(TrayAccessibility, TheOpenButtonsMenuLeavesThePanelOpen)
{
    // One browser desktop entry is installed so the open button has exactly one browser to offer;
    // the list is refreshed until it sees it.
    DesktopEntries::clear();
    DesktopEntries::install(
        DesktopEntries::systemFolder(), QStringLiteral("alpha"),
        DesktopEntries::webEntry(QStringLiteral("Alpha"), QStringLiteral("/bin/true %u")));
    ASSERT_TRUE(waitUntil(
        [&] {
            browsers.refresh();
            return browsers.browsers().size() == 1;
        },
        10000));
    addApp(QStringLiteral("Api"), sleeper, QStringLiteral("http://localhost:3999"));
    startTray();
    TrayPanel& panel = openPanel();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    ASSERT_TRUE(waitUntil([&] { return panelRows().first()->resolution().has_value(); }));

    auto* open = panelRows().first()->findChild<QWidget*>(QStringLiteral("trayRowOpen"));
    open->setFocus(Qt::TabFocusReason);
    // Down on the open button brings up its menu as a popup; the panel must stay open while the
    // popup holds the focus and after Escape closes it.
    QTest::keyClick(open, Qt::Key_Down);
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    // Lets any close posted by the change of focus run before the panel is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(tray->panel(), &panel);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(tray->panel(), &panel);
}

TEST_F(TrayAccessibility, AnotherWindowTakingTheFocusClosesThePanel)
{
    startTray();
    TrayPanel& panel = openPanel();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    // An ordinary top-level window taking activation is enough to close the panel.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    EXPECT_TRUE(waitUntil([&] { return tray->panel() == nullptr; }));
}

// Thirty apps on a netbook's screen (1024 × 600, the one ctest gives this program): the panel
// keeps within the screen, its header and footer in view, and the rows scroll between them; every
// row can be brought into view.
TEST_F(TrayAccessibility, ManyAppsScrollBetweenTheHeaderAndTheFooter)
{
    for (int i = 1; i <= 30; ++i)
        addApp(QStringLiteral("App %1").arg(i));
    startTray();
    TrayPanel& panel = openPanel();
    const QRect available = panel.screen()->availableGeometry();
    // On a taller screen thirty rows might fit without scrolling, so the test stops there.
    ASSERT_LE(available.height(), 600) << "run on the small screen of tests/ui/small-screen.json";

    // The panel leaves at least screenMargin free at the top and the bottom of the available area.
    EXPECT_LE(panel.height(), available.height() - 2 * TrayPanel::screenMargin);
    EXPECT_TRUE(available.contains(panel.frameGeometry()));
    for (const char* name :
         {"trayPanelTitle", "trayStopAllButton", "trayOpenMainButton", "trayQuitButton"}) {
        auto* widget = panel.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        // Each widget's rectangle in panel coordinates must lie inside the panel and be at least
        // partly visible, so the rows' scrolling never hides the header or the footer.
        const QRect inPanel(widget->mapTo(&panel, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(panel.rect().contains(inPanel)) << name;
        EXPECT_FALSE(widget->visibleRegion().isEmpty()) << name;
    }
    auto* rows = panel.findChild<QScrollArea*>(QStringLiteral("trayPanelRows"));
    ASSERT_NE(rows, nullptr);
    // A positive maximum means the rows overflow and scroll.
    EXPECT_GT(rows->verticalScrollBar()->maximum(), 0);

    // Tabbing to the last row scrolls it into view.
    QWidget* lastToggle = panelRows().last()->findChild<QWidget*>(QStringLiteral("trayRowToggle"));
    // The last toggle starts out of view.
    EXPECT_TRUE(lastToggle->visibleRegion().isEmpty());
    // From row 28's toggle, two Tabs reach the last row's toggle: the first to row 29's name, the
    // second to its toggle, since rows with no address have only those two.
    panelRows().at(28)->findChild<QWidget*>(QStringLiteral("trayRowToggle"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), lastToggle);
    EXPECT_FALSE(lastToggle->visibleRegion().isEmpty());
}

TEST_F(TrayAccessibility, AFewAppsNeedNoScrolling)
{
    addApp(QStringLiteral("Web"));
    addApp(QStringLiteral("Api"), sleeper, QStringLiteral("http://localhost:3999"));
    startTray();
    TrayPanel& panel = openPanel();
    // One more while the panel is open: it grows to show it too, and the rows grow when an open
    // button comes.
    addApp(QStringLiteral("Docs"));
    ASSERT_EQ(panelRows().size(), 3);
    ASSERT_TRUE(waitUntil([&] { return panelRows().at(1)->resolution().has_value(); }));
    // Lets the panel and the scroll area lay out the new row and the open button before sizes are
    // read.
    QCoreApplication::processEvents();
    auto* rows = panel.findChild<QScrollArea*>(QStringLiteral("trayPanelRows"));
    ASSERT_NE(rows, nullptr);
    // A maximum of 0 means nothing scrolls, and every row must then be fully visible.
    EXPECT_EQ(rows->verticalScrollBar()->maximum(), 0);
    for (TrayPanelRow* row : panelRows())
        EXPECT_EQ(row->visibleRegion(), QRegion(row->rect())) << row->entry().name.toStdString();
}

} // namespace
