#include "SettingsFixture.h"

#include "AccessibleTree.h"

#include "agents/ClaudeDesktopConfig.h"
#include "agents/MCPActivityLog.h"
#include "agents/MCPClientConfig.h"
#include "agents/MCPService.h"
#include "agents/MCPSettings.h"
#include "core/GeneralSettings.h"
#include "core/LoginItem.h"
#include "core/Paths.h"
#include "ui/components/CaptionLabel.h"
#include "ui/components/SegmentedPicker.h"
#include "ui/components/SwitchCheckBox.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/ActivityLogModel.h"
#include "ui/settings/ActivitySection.h"
#include "ui/settings/ClientSetupSection.h"
#include "ui/settings/SettingsOpener.h"
#include "windowed/DelegateContext.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QTest>

#include <algorithm>

namespace {

// Moves a closed combo box to the item with that data with the arrow keys, as the user does, so
// that it reports the choice as the user's.
void chooseByKeys(QComboBox* box, const QVariant& data)
{
    ASSERT_NE(box, nullptr);
    const int target = box->findData(data);
    ASSERT_GE(target, 0) << data.toString().toStdString();
    while (box->currentIndex() < target)
        QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > target)
        QTest::keyClick(box, Qt::Key_Up);
}

MCPActivityLog::Entry entry(const QString& client, const QString& tool)
{
    MCPActivityLog::Entry result;
    result.id = QUuid::createUuid();
    result.date = QDateTime::currentDateTimeUtc();
    result.client = client;
    result.tool = tool;
    return result;
}

QStringList tools(const ActivityLogModel& model)
{
    QStringList result;
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.entry(row).tool);
    return result;
}

QStringList items(const QComboBox& box)
{
    QStringList result;
    for (int index = 0; index < box.count(); ++index)
        result.append(box.itemText(index));
    return result;
}

} // namespace

using SettingsWindowTest = SettingsFixture;

TEST_F(SettingsWindowTest, TheLoginSwitchWritesAndRemovesTheAutostartEntry)
{
    openWindow();
    const QString entryPath = LoginItem::entryPath();
    ASSERT_TRUE(entryPath.startsWith(environment.home())) << entryPath.toStdString();
    auto* toggle = find<SwitchCheckBox>("loginItemSwitch");
    ASSERT_FALSE(toggle->isChecked());

    click(toggle);
    EXPECT_TRUE(toggle->isChecked());
    ASSERT_TRUE(QFileInfo::exists(entryPath));
    const QByteArray entry = readFile(entryPath);
    EXPECT_TRUE(entry.contains("--background")) << entry.toStdString();
    EXPECT_TRUE(shownText("loginItemError").isEmpty());

    click(toggle);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(QFileInfo::exists(entryPath));
}

TEST_F(SettingsWindowTest, AnAutostartEntryThatCannotBeWrittenSaysWhyAndStaysOff)
{
    // A file where the autostart folder belongs: no entry can go there.
    writeFile(QFileInfo(LoginItem::entryPath()).path(), "not a folder");
    openWindow();
    auto* toggle = find<SwitchCheckBox>("loginItemSwitch");

    click(toggle);
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(shownText("loginItemError").isEmpty());
    EXPECT_EQ(find<CaptionLabel>("loginItemError")->role(), PaletteRole::stop);
}

TEST_F(SettingsWindowTest, AScreenReadersToggleOfAThemeAppliesIt)
{
    openWindow();
    QAccessibleInterface* dark =
        AccessibleTree::find(QAccessible::queryAccessibleInterface(window.get()),
                             QAccessible::CheckBox, QStringLiteral("Scuro"));
    ASSERT_NE(dark, nullptr);
    ASSERT_TRUE(AccessibleTree::act(dark, QAccessibleActionInterface::toggleAction()));
    EXPECT_TRUE(dark->state().checked);
    EXPECT_EQ(GeneralSettings().appTheme(), GeneralSettings::Theme::dark);
    EXPECT_TRUE(Palette::isDark(QApplication::palette()));
}

TEST_F(SettingsWindowTest, TheAppearanceChangesAtOnceAndTheSwitchesWriteTheirSettings)
{
    openWindow();
    auto* picker = find<SegmentedPicker>("themePicker");
    click(picker->segment(2));
    EXPECT_EQ(GeneralSettings().appTheme(), GeneralSettings::Theme::dark);
    EXPECT_TRUE(theme.isDark());
    EXPECT_TRUE(Palette::isDark(QApplication::palette()));
    click(picker->segment(1));
    EXPECT_EQ(GeneralSettings().appTheme(), GeneralSettings::Theme::light);
    EXPECT_FALSE(theme.isDark());
    EXPECT_FALSE(Palette::isDark(QApplication::palette()));
    EXPECT_EQ(picker->current(), 1);

    struct Case
    {
        const char* objectName;
        bool (GeneralSettings::*read)() const;
    };
    for (const Case& test :
         {Case{"menuBarExtraSwitch", &GeneralSettings::showsMenuBarExtra},
          Case{"notificationsSwitch", &GeneralSettings::notifiesUnexpectedExits}}) {
        SCOPED_TRACE(test.objectName);
        auto* toggle = find<SwitchCheckBox>(test.objectName);
        const bool before = (GeneralSettings().*test.read)();
        ASSERT_EQ(toggle->isChecked(), before);
        click(toggle);
        EXPECT_EQ((GeneralSettings().*test.read)(), !before);
        click(toggle);
        EXPECT_EQ((GeneralSettings().*test.read)(), before);
    }
}

TEST_F(SettingsWindowTest, ThePermissionSwitchesReachTheAgentSettings)
{
    struct Case
    {
        const char* objectName;
        bool (MCPSettings::*read)() const;
    };
    const Case cases[] = {
        {"allowControlSwitch", &MCPSettings::allowControl},
        {"allowEditAppsSwitch", &MCPSettings::allowEditApps},
        {"allowEditEnvSwitch", &MCPSettings::allowEditEnv},
        {"allowSensitiveValuesSwitch", &MCPSettings::allowSensitiveValues},
        {"confirmControlSwitch", &MCPSettings::confirmControl},
    };
    openWindow(true);
    // Without agents there is nothing to permit.
    EXPECT_FALSE(find<QWidget>("permissionsSection")->isEnabled());
    click(find<SwitchCheckBox>("agentsSwitch"));
    ASSERT_TRUE(find<QWidget>("permissionsSection")->isEnabled());
    EXPECT_FALSE(find<SwitchCheckBox>("readPermissionSwitch")->isEnabled());
    for (const Case& test : cases) {
        SCOPED_TRACE(test.objectName);
        auto* toggle = find<SwitchCheckBox>(test.objectName);
        const bool before = (MCPSettings().*test.read)();
        ASSERT_EQ(toggle->isChecked(), before);
        click(toggle);
        EXPECT_EQ((MCPSettings().*test.read)(), !before);
        click(toggle);
        EXPECT_EQ((MCPSettings().*test.read)(), before);
    }

    // A change made elsewhere shows when the window comes back.
    ASSERT_TRUE(MCPSettings().setAllowEditEnv(!MCPSettings().allowEditEnv()).has_value());
    window->hide();
    window->show();
    EXPECT_EQ(find<SwitchCheckBox>("allowEditEnvSwitch")->isChecked(),
              MCPSettings().allowEditEnv());
}

TEST_F(SettingsWindowTest, TheActivityLogFiltersByClientAndEmpties)
{
    MCPActivityLog& log = *delegate.mcpService().activity();
    openWindow(true);
    EXPECT_FALSE(shownText("activityEmpty").isEmpty());
    EXPECT_FALSE(find<QListView>("activityList")->isVisible());

    log.record(entry(QStringLiteral("Claude Code"), QStringLiteral("list_apps")));
    log.record(entry(QStringLiteral("Cursor"), QStringLiteral("start_app")));
    log.record(entry(QStringLiteral("Claude Code"), QStringLiteral("read_logs")));
    auto* list = find<QListView>("activityList");
    const auto& model = *find<ActivitySection>("activitySection")->model();
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(shownText("activityEmpty").isEmpty());
    EXPECT_EQ(tools(model), (QStringList{"read_logs", "start_app", "list_apps"}));
    auto* filter = find<QComboBox>("activityFilter");
    EXPECT_EQ(items(*filter), (QStringList{"Tutti", "Claude Code", "Cursor"}));

    chooseByKeys(filter, QStringLiteral("Claude Code"));
    EXPECT_EQ(tools(model), (QStringList{"read_logs", "list_apps"}));
    // What another client does meanwhile stays out; what this one does comes in at the top.
    log.record(entry(QStringLiteral("Cursor"), QStringLiteral("stop_app")));
    log.record(entry(QStringLiteral("Claude Code"), QStringLiteral("get_app")));
    EXPECT_EQ(tools(model), (QStringList{"get_app", "read_logs", "list_apps"}));
    chooseByKeys(filter, QString());
    EXPECT_EQ(model.rowCount(), 5);

    click(find<QAbstractButton>("activityClearButton"));
    EXPECT_TRUE(log.entries().isEmpty());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(shownText("activityEmpty"), u"Nessuna operazione finora.");
    EXPECT_EQ(items(*filter), QStringList{"Tutti"});
}

TEST_F(SettingsWindowTest, ClaudeDesktopGetsTheEntryAndTheOldFileIsKept)
{
    const QString configPath = ClaudeDesktopConfig::configPath();
    ASSERT_TRUE(configPath.startsWith(environment.home())) << configPath.toStdString();
    const QByteArray before = R"({"mcpServers": {"other": {"command": "/bin/other"}}, "theme": 1})";
    writeFile(configPath, before);
    openWindow(true);
    EXPECT_FALSE(find<QAbstractButton>("claudeDesktopButton")->isVisible());
    chooseByKeys(find<QComboBox>("clientPicker"), static_cast<int>(MCPClient::claudeDesktop));

    click(find<QAbstractButton>("claudeDesktopButton"));
    ASSERT_TRUE(waitUntil([this] { return !shownText("claudeDesktopMessage").isEmpty(); }));
    const QString message = shownText("claudeDesktopMessage");
    EXPECT_TRUE(message.startsWith(u"Aggiunto. Riavvia Claude Desktop per usarlo. Copia del file "
                                   u"precedente: claude_desktop_config.json.backup-"))
        << message.toStdString();

    const QJsonObject config = QJsonDocument::fromJson(readFile(configPath)).object();
    const QJsonObject servers = config.value(u"mcpServers").toObject();
    EXPECT_EQ(servers.value(u"orvane-deploy").toObject().value(u"command").toString(),
              MCPClientConfig::relayPath());
    EXPECT_EQ(servers.value(u"other").toObject().value(u"command").toString(), u"/bin/other");
    EXPECT_EQ(config.value(u"theme").toInt(), 1);
    const QStringList backups =
        QDir(QFileInfo(configPath).path()).entryList({QStringLiteral("*.backup-*")}, QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_TRUE(message.contains(backups.first()));
    EXPECT_EQ(readFile(QFileInfo(configPath).path() + QLatin1Char('/') + backups.first()), before);
}

TEST_F(SettingsWindowTest, AClaudeDesktopFileThatIsNotJSONIsLeftAsItIs)
{
    const QString configPath = ClaudeDesktopConfig::configPath();
    const QByteArray before = "{ not json";
    writeFile(configPath, before);
    openWindow(true);
    chooseByKeys(find<QComboBox>("clientPicker"), static_cast<int>(MCPClient::claudeDesktop));

    click(find<QAbstractButton>("claudeDesktopButton"));
    ASSERT_TRUE(waitUntil([this] { return !shownText("claudeDesktopMessage").isEmpty(); }));
    EXPECT_FALSE(shownText("claudeDesktopMessage").startsWith(u"Aggiunto"));
    EXPECT_EQ(readFile(configPath), before);
    EXPECT_EQ(QDir(QFileInfo(configPath).path()).entryList(QDir::Files).size(), 1);

    // Another client forgets the message.
    chooseByKeys(find<QComboBox>("clientPicker"), static_cast<int>(MCPClient::cursor));
    EXPECT_TRUE(shownText("claudeDesktopMessage").isEmpty());
    EXPECT_FALSE(find<QAbstractButton>("claudeDesktopButton")->isVisible());
}

TEST_F(SettingsWindowTest, TheMainWindowsMenuOpensTheOneSettingsWindow)
{
    MainWindow mainWindow(DelegateContext::of(delegate, nullptr), {});
    mainWindow.setAttribute(Qt::WA_DeleteOnClose, false);
    SettingsOpener opener(context());
    QObject::connect(&mainWindow, &MainWindow::settingsRequested, &opener,
                     [&opener] { opener.open(); });
    auto* action = mainWindow.findChild<QAction*>(QStringLiteral("settingsAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), u"Impostazioni…");
    EXPECT_EQ(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));

    action->trigger();
    SettingsWindow* first = opener.window();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // A second request brings the same window forward.
    action->trigger();
    EXPECT_EQ(opener.window(), first);
    const auto topLevels = QApplication::topLevelWidgets();
    EXPECT_EQ(std::count_if(
                  topLevels.begin(), topLevels.end(),
                  [](QWidget* widget) { return qobject_cast<SettingsWindow*>(widget) != nullptr; }),
              1);

    // Closed, it is gone with its state; the next request makes a new one.
    first->close();
    ASSERT_TRUE(waitUntil([&opener] { return opener.window() == nullptr; }));
    action->trigger();
    EXPECT_NE(opener.window(), nullptr);
}
