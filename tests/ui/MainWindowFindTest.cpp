#include "ui/detail/AppDetailView.h"
#include "ui/log/LogPanel.h"
#include "ui/main/AppListView.h"
#include "ui/main/MainWindowParts.h"

#include "UIFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

namespace {

struct FocusCase
{
    const char* name;
    // Where the focus is when Ctrl+F is pressed.
    const char* focused;
    bool environmentTab;
    bool searchOpens;
};

class MainWindowFind : public UIFixture, public testing::WithParamInterface<FocusCase>
{
};

// Ctrl+F searches the selected app's log from wherever the focus is in the main window, as long
// as the log is the panel on screen: neither the list nor its filter has a Ctrl+F of its own. The
// window is low, so the log starts out of sight below the app's cards.
TEST_P(MainWindowFind, CtrlFOpensTheLogSearchFromAnywhereInTheWindow)
{
    const AppEntry web = addApp(QStringLiteral("Web"), sleeper, std::nullopt, "PORT=3000\n");
    openWindow(MainWindowParts::standard(context()));
    window->resize(1000, 380);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    clickRow(web.id);
    auto* stack = window->findChild<QStackedWidget*>(QStringLiteral("detailStack"));
    auto* detail = qobject_cast<AppDetailView*>(stack->currentWidget());
    ASSERT_NE(detail, nullptr);
    if (GetParam().environmentTab)
        detail->setBottomTab(AppDetailView::BottomTab::environment);
    auto* searchBar = detail->findChild<QWidget*>(QStringLiteral("logSearchBar"));
    auto* searchField = detail->findChild<QLineEdit*>(QStringLiteral("logSearchField"));
    ASSERT_NE(searchBar, nullptr);
    ASSERT_NE(searchField, nullptr);

    auto* focused = window->findChild<QWidget*>(QString::fromLatin1(GetParam().focused));
    ASSERT_NE(focused, nullptr);
    focused->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(focused->hasFocus());
    ASSERT_TRUE(window->findChild<AppListView*>()->isAncestorOf(focused));
    ASSERT_FALSE(searchBar->isVisible());
    QCoreApplication::processEvents();
    ASSERT_TRUE(detail->logPanel().visibleRegion().isEmpty());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(searchBar->isVisible(), GetParam().searchOpens);
    EXPECT_EQ(searchField->hasFocus(), GetParam().searchOpens);
    EXPECT_EQ(focused->hasFocus(), !GetParam().searchOpens);
    // Scrolled into sight in the pane.
    QCoreApplication::processEvents();
    EXPECT_EQ(!searchField->visibleRegion().isEmpty(), GetParam().searchOpens);
}

INSTANTIATE_TEST_SUITE_P(
    Focus, MainWindowFind,
    testing::Values(FocusCase{"InTheList", "appList", false, true},
                    FocusCase{"InTheListFilter", "filterField", false, true},
                    // The .env editor fills the bottom panel: there is no log to search.
                    FocusCase{"WhileTheEnvironmentTabIsShown", "appList", true, false}),
    [](const testing::TestParamInfo<FocusCase>& param) { return std::string(param.param.name); });

} // namespace
