#include "desktop/ApplicationIcon.h"

#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using ApplicationIcon::TrayState;

namespace {

struct IconCase
{
    const char* name;
    QIcon (*icon)();
    QString themeName;
};

QIcon applicationIcon()
{
    return ApplicationIcon::icon();
}
QIcon idleTrayIcon()
{
    return ApplicationIcon::trayIcon(TrayState::idle);
}
QIcon activeTrayIcon()
{
    return ApplicationIcon::trayIcon(TrayState::active);
}

const IconCase iconCases[] = {
    {"Application", applicationIcon, QStringLiteral("dev.orvane.Deploy")},
    {"IdleTray", idleTrayIcon, QStringLiteral("dev.orvane.Deploy-symbolic")},
    {"ActiveTray", activeTrayIcon, QStringLiteral("dev.orvane.Deploy-active-symbolic")},
};

// Points the icon theme at a folder; the previous settings come back afterwards.
class ThemeFolder
{
public:
    explicit ThemeFolder(const QStringList& folders)
        : m_paths(QIcon::themeSearchPaths())
        , m_theme(QIcon::themeName())
    {
        QIcon::setThemeSearchPaths(folders);
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }
    ~ThemeFolder()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setThemeName(m_theme);
    }
    ThemeFolder(const ThemeFolder&) = delete;
    ThemeFolder& operator=(const ThemeFolder&) = delete;

private:
    QStringList m_paths;
    QString m_theme;
};

QImage render(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(ApplicationIcon, BuiltInCopiesStandInWhenTheThemeHasNone)
{
    const QTemporaryDir emptyTheme;
    const ThemeFolder theme({emptyTheme.path()});
    for (const IconCase& testCase : iconCases) {
        SCOPED_TRACE(testCase.name);
        const QIcon icon = testCase.icon();
        EXPECT_TRUE(icon.name().isEmpty()) << "not from the theme";
        for (const int size : {16, 22, 256}) {
            const QImage image = render(icon, size);
            ASSERT_EQ(image.size(), QSize(size, size));
            EXPECT_EQ(qAlpha(image.pixel(size / 2, size / 2)), 255) << "the mark is drawn";
        }
    }

    // The drawings themselves: a white mark on the brand-coloured tile, a grey tray mark that the
    // panel recolours, and a green dot only while apps are active.
    const QImage application = render(ApplicationIcon::icon(), 128);
    EXPECT_EQ(application.pixelColor(64, 64), QColor(Qt::white));
    // The tile runs from slate at the bottom left to terracotta at the top right.
    const QColor warm = application.pixelColor(108, 20);
    const QColor cool = application.pixelColor(20, 104);
    EXPECT_GT(warm.red(), warm.blue() + 80);
    EXPECT_GT(cool.blue(), cool.red());
    const QImage idle = render(idleTrayIcon(), 32);
    const QImage active = render(activeTrayIcon(), 32);
    EXPECT_EQ(idle.pixelColor(14, 16), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(active.pixelColor(14, 16), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(qAlpha(idle.pixel(23, 23)), 0);
    EXPECT_EQ(active.pixelColor(23, 23), QColor(0x27, 0xae, 0x60));
}

TEST(ApplicationIcon, InstalledThemeIconsComeFirst)
{
    // As on a desktop: the prefix's icons, and the theme's index from the system's own.
    const ThemeFolder theme(
        {QStringLiteral(ORVANE_INSTALL_PREFIX "/share/icons"), QStringLiteral("/usr/share/icons")});
    for (const IconCase& testCase : iconCases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(testCase.icon().name(), testCase.themeName);
        EXPECT_EQ(render(testCase.icon(), 24).size(), QSize(24, 24));
    }
    // Every rendered size is there, so no size is scaled from another.
    const QList<QSize> sizes = ApplicationIcon::icon().availableSizes();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
}
