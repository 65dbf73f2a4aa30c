/*
 * Tests how WindowRouter handles a request to show an app: it asks a registered host to raise a
 * main window, calls the open-main-window callback when none is open or no host is set, and keeps
 * the app as a pending selection that is taken once.
 */
#include "core/WindowRouter.h"
#include "core/MainWindowHost.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Main windows that are open (or all closed), counting the requests to raise one.
class Windows : public MainWindowHost
{
public:
    // Fake host: each raise request is counted, and the answer says whether a window was open to
    // raise.
    explicit Windows(bool anyOpen)
        : m_anyOpen(anyOpen)
    {}
    bool raiseMainWindow() override
    {
        ++raised;
        return m_anyOpen;
    }
    int raised = 0;

private:
    bool m_anyOpen;
};

struct ShowCase
{
    const char* name;
    std::optional<bool> host; // none: no host; else whether a main window is open
    bool opener;
    int expectedRaised;
    int expectedOpened;
};

class WindowRouterShow : public testing::TestWithParam<ShowCase>
{
};

TEST_P(WindowRouterShow, RaisesAnOpenWindowElseOpensOne)
{
    const ShowCase& c = GetParam();
    WindowRouter router;
    // With no host the fake is still built but never registered, so its count must stay 0.
    Windows windows(c.host.value_or(false));
    if (c.host)
        router.setHost(&windows);
    int opened = 0;
    if (c.opener)
        router.setOpenMainWindow([&] { ++opened; });

    router.show(QStringLiteral("web"));

    EXPECT_EQ(windows.raised, c.expectedRaised);
    EXPECT_EQ(opened, c.expectedOpened);
    // The selection is kept in every case, even when nothing was raised or opened.
    EXPECT_EQ(router.pendingSelection(), QStringLiteral("web"));
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowRouterShow,
                         testing::Values(ShowCase{"OpenWindow", true, true, 1, 0},
                                         ShowCase{"AllWindowsClosed", false, true, 1, 1},
                                         ShowCase{"NoWindowsAtAll", std::nullopt, true, 0, 1},
                                         ShowCase{"NothingToShowWith", std::nullopt, false, 0, 0}),
                         [](const testing::TestParamInfo<ShowCase>& param) {
                             // Each case's name becomes the test's suffix, so it must stay a valid
                             // identifier.
                             return std::string(param.param.name);
                         });

TEST(WindowRouter, ShowWithoutAnAppKeepsTheEarlierSelection)
{
    WindowRouter router;
    router.show(QStringLiteral("api"));
    router.show(std::nullopt);
    EXPECT_EQ(router.pendingSelection(), QStringLiteral("api"));
}

TEST(WindowRouter, TheSelectionIsTakenOnceAndSignalledOnlyOnChange)
{
    WindowRouter router;
    QSignalSpy changes(&router, &WindowRouter::pendingSelectionChanged);

    router.show(QStringLiteral("web"));
    // Showing the same app again changes nothing, so no second signal.
    router.show(QStringLiteral("web"));
    EXPECT_EQ(changes.count(), 1);

    EXPECT_EQ(router.takePendingSelection(), QStringLiteral("web"));
    EXPECT_EQ(router.pendingSelection(), std::nullopt);
    EXPECT_EQ(changes.count(), 2);

    EXPECT_EQ(router.takePendingSelection(), std::nullopt);
    EXPECT_EQ(changes.count(), 2);
}

TEST(WindowRouter, AWindowThatIsGoneIsNoLongerAsked)
{
    WindowRouter router;
    int opened = 0;
    router.setOpenMainWindow([&] { ++opened; });
    {
        Windows windows(true);
        router.setHost(&windows);
        router.show(std::nullopt);
        EXPECT_EQ(windows.raised, 1);
        // Cleared before windows goes out of scope, so the next show has no host and falls back to
        // the opener.
        router.setHost(nullptr);
    }
    router.show(std::nullopt);
    EXPECT_EQ(opened, 1);
}

} // namespace
