/*
 * Checks the run toggle of each app row, both in the main window through UIFixture and as a
 * RunToggleButton on its own. The row tests click the toggle where AppRowDelegate lays it out,
 * then wait through the manager for the real process to become ready or inactive. ToggleLook takes
 * one status per instance and checks the symbol, busy flag, tooltip, colour role and enabled state
 * that RunToggleButton derives from it, without any window.
 */
#include "agents/MCPSettings.h"
#include "ui/components/RunToggleButton.h"
#include "ui/main/AppRowsView.h"

#include "UIFixture.h"

#include <QTest>

namespace {

class RunToggle : public UIFixture
{
protected:
    // Clicks the centre of the toggle's rectangle as the delegate computes it from the row's
    // visual rectangle, so the click lands where the button is drawn; an app with no row fails the
    // assertion and nothing is clicked.
    void clickToggle(const QString& appID)
    {
        const QModelIndex index = rowOf(appID);
        ASSERT_TRUE(index.isValid());
        const QRect toggle = AppRowDelegate::layout(rows().visualRect(index), index).toggle;
        QTest::mouseClick(rows().viewport(), Qt::LeftButton, {}, toggle.center());
    }

    [[nodiscard]] AppProcess::Status::Kind kindOf(const QString& appID)
    {
        return manager.process(appID)->status().kind;
    }
};

TEST_F(RunToggle, TheRowsToggleStartsTheAppForRealAndStopsIt)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    const AppEntry api = addApp(QStringLiteral("Api"));
    openWindow();
    // Not trusted before any start, so the check after the click shows that the start itself
    // grants the trust.
    EXPECT_FALSE(MCPSettings().isTrusted(web));

    clickToggle(web.id);
    ASSERT_TRUE(waitUntilReady(*manager.process(web.id)));
    EXPECT_EQ(kindOf(web.id), AppProcess::Status::Kind::running);
    EXPECT_EQ(kindOf(api.id), AppProcess::Status::Kind::stopped);
    // The user started it: agents may start this command without asking.
    EXPECT_TRUE(MCPSettings().isTrusted(web));
    // The toggle acts without selecting the row.
    EXPECT_FALSE(selectedRow().has_value());

    clickToggle(web.id);
    EXPECT_TRUE(waitUntilInactive(*manager.process(web.id)));
}

TEST_F(RunToggle, SpaceTogglesTheCurrentRow)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    openWindow();
    clickRow(web.id);
    // The list takes the focus so the key reaches it; the row clicked just before is the current
    // row that Space toggles.
    rows().setFocus();
    QTest::keyClick(&rows(), Qt::Key_Space);
    ASSERT_TRUE(waitUntilReady(*manager.process(web.id)));
    QTest::keyClick(&rows(), Qt::Key_Space);
    EXPECT_TRUE(waitUntilInactive(*manager.process(web.id)));
}

TEST_F(RunToggle, AFailedAppStartsAgain)
{
    // The script exits with code 3 on its first run after creating the marker file (%1); on the
    // second run the marker exists, so it echoes ready and sleeps. One app can thus fail and then
    // start for real.
    const QString marker = environment.root() + QStringLiteral("/second-start");
    const AppEntry flaky =
        addApp(QStringLiteral("Flaky"),
               QStringLiteral("if [ -e %1 ]; then echo ready; exec sleep 60; fi; touch %1; exit 3")
                   .arg(marker));
    openWindow();
    clickToggle(flaky.id);
    // Waits up to 15 seconds for the failed status, whose code must then be the script's exit
    // code.
    ASSERT_TRUE(
        waitUntil([&] { return kindOf(flaky.id) == AppProcess::Status::Kind::failed; }, 15000));
    EXPECT_EQ(manager.process(flaky.id)->status().code, 3);
    clickToggle(flaky.id);
    EXPECT_TRUE(waitUntilReady(*manager.process(flaky.id)));
}

// One instance: the status given and what the button must show for it; symbol is empty when the
// button shows busy instead.
struct LookCase
{
    const char* name;
    AppProcess::Status status;
    std::optional<Symbol> symbol;
    bool busy;
    QString toolTip;
    PaletteRole glyph;
    bool enabled;
};

class ToggleLook : public testing::TestWithParam<LookCase>
{
};

TEST_P(ToggleLook, FollowsTheStatus)
{
    const RunToggleButton::Look look = RunToggleButton::look(GetParam().status);
    EXPECT_EQ(look.symbol, GetParam().symbol);
    EXPECT_EQ(look.busy, GetParam().busy);
    EXPECT_EQ(look.toolTip, GetParam().toolTip);
    EXPECT_EQ(look.glyph, GetParam().glyph);
    EXPECT_EQ(look.enabled, GetParam().enabled);
    // For every status the accessible label is the tooltip, a space, and the app's name.
    EXPECT_EQ(RunToggleButton::accessibleLabel(GetParam().status, QStringLiteral("web")),
              GetParam().toolTip + QStringLiteral(" web"));
    // The tile size stays the same whatever the status.
    EXPECT_EQ(RunToggleButton::style(GetParam().status).tileSize, QSize(30, 18));
}

// A failed app offers the same start as a stopped one; while stopping, the button is disabled and
// busy, shows no symbol, and keeps the go colour. The last argument names each instance after its
// case's name field.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ToggleLook,
    testing::Values(LookCase{"Stopped", AppProcess::Status::stopped(), Symbol::play, false,
                             QStringLiteral("Avvia"), PaletteRole::go, true},
                    LookCase{"Failed", AppProcess::Status::failed(2), Symbol::play, false,
                             QStringLiteral("Avvia"), PaletteRole::go, true},
                    LookCase{"Running", AppProcess::Status::running(), Symbol::stop, false,
                             QStringLiteral("Arresta"), PaletteRole::stop, true},
                    LookCase{"Stopping", AppProcess::Status::stopping(), std::nullopt, true,
                             QStringLiteral("In arresto"), PaletteRole::go, false}),
    [](const testing::TestParamInfo<LookCase>& param) { return std::string(param.param.name); });

TEST_F(RunToggle, TheButtonFollowsItsAppsStatus)
{
    const AppEntry web = addApp(QStringLiteral("Web"));
    // Built on its own with the fixture's manager and guard; setEntry binds it to the app whose
    // status it then follows.
    RunToggleButton toggle(&manager, &guard);
    toggle.setEntry(web);
    EXPECT_EQ(toggle.toolTip(), "Avvia");
    EXPECT_EQ(toggle.accessibleName(), "Avvia Web");
    // The tooltip turns to the stop label only once the process is ready, which the wait ensures
    // before the check.
    toggle.click();
    ASSERT_TRUE(waitUntilReady(*manager.process(web.id)));
    EXPECT_EQ(toggle.toolTip(), "Arresta");
    EXPECT_EQ(toggle.symbol(), Symbol::stop);
    toggle.click();
    EXPECT_TRUE(waitUntilInactive(*manager.process(web.id)));
    EXPECT_EQ(toggle.toolTip(), "Avvia");
}

} // namespace
