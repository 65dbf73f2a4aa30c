#include "core/LoginItem.h"

#include "TestEnvironment.h"
#include "core/Paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>

#include <gio/gdesktopappinfo.h>
#include <gmock/gmock.h>

namespace {

class LoginItemTest : public ::testing::Test
{
protected:
    // An executable at this path inside the test's folder that records how it was started.
    QString makeProgram(const QString& relativePath)
    {
        const QString path = m_environment.root() + '/' + relativePath;
        writeFile(path, "#!/bin/sh\nprintf '%s\\0' \"$0\" \"$@\" > '" + launchedFile().toUtf8()
                            + ".tmp'\nmv '" + launchedFile().toUtf8() + ".tmp' '"
                            + launchedFile().toUtf8() + "'\n");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                        | QFileDevice::ExeOwner);
        return path;
    }

    QString launchedFile() const { return m_environment.root() + QStringLiteral("/launched"); }

    TestEnvironment m_environment;
};

TEST_F(LoginItemTest, EnablingWritesAnAutostartEntryAndDisablingRemovesIt)
{
    LoginItem item(makeProgram(QStringLiteral("orvane-deploy")));
    ASSERT_FALSE(QFileInfo::exists(Paths::autostartFolder()));
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    QSignalSpy changed(&item, &LoginItem::statusChanged);

    item.setEnabled(true);
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    EXPECT_EQ(item.errorMessage(), std::nullopt);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(LoginItem::entryPath(),
              m_environment.home()
                  + QStringLiteral("/.config/autostart/dev.orvane.Deploy.desktop"));
    EXPECT_TRUE(QFileInfo::exists(LoginItem::entryPath()));

    item.setEnabled(true);
    EXPECT_EQ(changed.count(), 1) << "enabling again changes nothing";

    item.setEnabled(false);
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    EXPECT_FALSE(QFileInfo::exists(LoginItem::entryPath()));
    EXPECT_EQ(changed.count(), 2);

    item.setEnabled(false);
    EXPECT_EQ(item.errorMessage(), std::nullopt) << "nothing to remove is no failure";
}

TEST_F(LoginItemTest, ReadsTheStateTheEntryIsIn)
{
    const QString program = makeProgram(QStringLiteral("orvane-deploy"));
    struct Case
    {
        std::optional<QByteArray> entry;
        LoginItem::Status expected;
    };
    const Case cases[] = {
        {std::nullopt, LoginItem::Status::notRegistered},
        {"[Desktop Entry]\nType=Application\nExec=orvane-deploy --background\n",
         LoginItem::Status::enabled},
        {"[Desktop Entry]\nType=Application\nExec=orvane-deploy\nHidden=false\n",
         LoginItem::Status::enabled},
        {"[Desktop Entry]\nType=Application\nExec=orvane-deploy\nHidden=true\n",
         LoginItem::Status::notRegistered},
        {"not a desktop entry", LoginItem::Status::notRegistered},
    };
    LoginItem item(program);
    for (const Case& c : cases) {
        QFile::remove(LoginItem::entryPath());
        if (c.entry)
            writeFile(LoginItem::entryPath(), *c.entry);
        item.refresh();
        EXPECT_EQ(item.status(), c.expected) << c.entry.value_or("<none>").toStdString();
        EXPECT_EQ(LoginItem(program).status(), c.expected) << "read at creation too";
    }
}

TEST_F(LoginItemTest, AMissingProgramIsNotFoundAndCannotBeEnabled)
{
    const QString missing = m_environment.root() + QStringLiteral("/gone/orvane-deploy");
    LoginItem item(missing);
    EXPECT_EQ(item.status(), LoginItem::Status::notFound);

    item.setEnabled(true);
    EXPECT_EQ(item.status(), LoginItem::Status::notFound);
    ASSERT_TRUE(item.errorMessage());
    EXPECT_THAT(item.errorMessage()->toStdString(), ::testing::HasSubstr(missing.toStdString()));
    EXPECT_FALSE(QFileInfo::exists(LoginItem::entryPath()));

    writeFile(LoginItem::entryPath(), "[Desktop Entry]\nType=Application\nExec=x\n");
    item.refresh();
    EXPECT_EQ(item.status(), LoginItem::Status::notFound) << "an entry cannot start what is gone";
}

TEST_F(LoginItemTest, AnUnwritableAutostartPlaceGivesTheSystemsReason)
{
    LoginItem item(makeProgram(QStringLiteral("orvane-deploy")));
    writeFile(Paths::autostartFolder(), "a file where the folder should be");
    QSignalSpy errorChanged(&item, &LoginItem::errorMessageChanged);

    item.setEnabled(true);
    EXPECT_EQ(item.status(), LoginItem::Status::notRegistered);
    ASSERT_TRUE(item.errorMessage());
    EXPECT_THAT(item.errorMessage()->toStdString(),
                ::testing::HasSubstr(Paths::autostartFolder().toStdString()));
    EXPECT_EQ(errorChanged.count(), 1);

    ASSERT_TRUE(QFile::remove(Paths::autostartFolder()));
    item.setEnabled(true);
    EXPECT_EQ(item.status(), LoginItem::Status::enabled);
    EXPECT_EQ(item.errorMessage(), std::nullopt);
    EXPECT_EQ(errorChanged.count(), 2);
}

TEST_F(LoginItemTest, TheEntryPassesTheDesktopEntryValidator)
{
    LoginItem item(makeProgram(QStringLiteral("Orvane Deploy/bin/orvane-deploy")));
    item.setEnabled(true);
    ASSERT_EQ(item.status(), LoginItem::Status::enabled);
    QProcess validator;
    validator.setProcessChannelMode(QProcess::MergedChannels);
    validator.start(QStringLiteral("desktop-file-validate"), {LoginItem::entryPath()});
    ASSERT_TRUE(validator.waitForFinished(30000));
    EXPECT_EQ(validator.exitCode(), 0);
    // It exits 0 on mere warnings; they are faults all the same.
    EXPECT_EQ(validator.readAll().toStdString(), "");
}

// The desktop's own launcher reads the entry: whatever the program's path holds, it starts that
// program, in the background.
TEST_F(LoginItemTest, TheEntryStartsTheProgramWhateverItsPath)
{
    const QString paths[] = {
        QStringLiteral("bin/orvane-deploy"),
        QStringLiteral("Orvane Deploy/bin dir/orvane-deploy"),
        QStringLiteral("q\"uo'te/$HOME/`date`/back\\slash/semi;colon/orvane-deploy"),
        QStringLiteral("tab\there/line\nbreak/orvane-deploy"),
    };
    EXPECT_EQ(LoginItem::execLine(QStringLiteral("/usr/bin/orvane-deploy")),
              QStringLiteral("\"/usr/bin/orvane-deploy\" --background"));
    // GIO's loader looks for the program before it expands "%%", so it cannot start a path
    // with "%" in it; the line is still what the format asks for.
    EXPECT_EQ(LoginItem::execLine(QStringLiteral("/opt/100% \"b\"/$c/\\d/orvane-deploy")),
              QStringLiteral(R"("/opt/100%% \\"b\\"/\\$c/\\\\d/orvane-deploy" --background)"));
    for (const QString& relative : paths) {
        SCOPED_TRACE(relative.toStdString());
        const QString program = makeProgram(relative);
        QFile::remove(launchedFile());
        LoginItem item(program);
        item.setEnabled(true);
        ASSERT_EQ(item.status(), LoginItem::Status::enabled);

        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(
            QFile::encodeName(LoginItem::entryPath()).constData());
        ASSERT_NE(info, nullptr);
        GError* error = nullptr;
        const bool launched =
            g_app_info_launch(reinterpret_cast<GAppInfo*>(info), nullptr, nullptr, &error);
        EXPECT_TRUE(launched) << (error ? error->message : "");
        if (error)
            g_error_free(error);
        g_object_unref(info);

        ASSERT_TRUE(waitUntil([&] { return QFile::exists(launchedFile()); }, 10000));
        const QList<QByteArray> arguments = readFile(launchedFile()).split('\0');
        ASSERT_EQ(arguments.size(), 3);
        EXPECT_EQ(QFile::decodeName(arguments.at(0)), program);
        EXPECT_EQ(arguments.at(1), "--background");
    }
}

} // namespace
