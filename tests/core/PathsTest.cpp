#include "core/Paths.h"

#include "TestEnvironment.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(Paths, FollowTheEnvironmentAtEachCall)
{
    TestEnvironment env;
    EXPECT_EQ(Paths::dataFolder(), env.home() + QStringLiteral("/.local/share/Brevant"));
    EXPECT_EQ(Paths::appsFile(), env.home() + QStringLiteral("/.local/share/Brevant/apps.json"));
    EXPECT_EQ(Paths::preferencesFile(),
              env.home() + QStringLiteral("/.config/Brevant/preferences.json"));
    EXPECT_EQ(Paths::socketPath(), env.root() + QStringLiteral("/runtime/Brevant/mcp.sock"));

    env.set("XDG_DATA_HOME", std::nullopt);
    env.set("XDG_CONFIG_HOME", QByteArray("relative/ignored"));
    EXPECT_EQ(Paths::dataFolder(), env.home() + QStringLiteral("/.local/share/Brevant"));
    EXPECT_EQ(Paths::configHome(), env.home() + QStringLiteral("/.config"));
    EXPECT_EQ(Paths::claudeDesktopConfig(),
              env.home() + QStringLiteral("/.config/Claude/claude_desktop_config.json"));
    EXPECT_EQ(Paths::autostartFolder(), env.home() + QStringLiteral("/.config/autostart"));
}

TEST(Paths, SocketWithoutRuntimeFolderVariable)
{
    TestEnvironment env;
    env.set("XDG_RUNTIME_DIR", std::nullopt);
    const QString userRun = QStringLiteral("/run/user/%1").arg(getuid());
    const QString expected = QFileInfo(userRun).isDir() && QFileInfo(userRun).ownerId() == getuid()
                                 ? userRun + QStringLiteral("/Brevant/mcp.sock")
                                 : Paths::dataFolder() + QStringLiteral("/mcp.sock");
    EXPECT_EQ(Paths::socketPath(), expected);
}

TEST(Paths, TildeExpansion)
{
    TestEnvironment env;
    EXPECT_EQ(Paths::expandTilde(QStringLiteral("~")), env.home());
    EXPECT_EQ(Paths::expandTilde(QStringLiteral("~/Projects/shop")),
              env.home() + QStringLiteral("/Projects/shop"));
    EXPECT_EQ(Paths::expandTilde(QStringLiteral("~root/x")), QStringLiteral("/root/x"));
    EXPECT_EQ(Paths::expandTilde(QStringLiteral("~no-such-user-xyz/x")),
              QStringLiteral("~no-such-user-xyz/x"));
    EXPECT_EQ(Paths::expandTilde(QStringLiteral("a/~b")), QStringLiteral("a/~b"));
}
