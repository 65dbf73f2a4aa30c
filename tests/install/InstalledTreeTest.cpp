/*
 * Checks the installed tree from the outside: its exact file list, the relay link, icon sizes, the
 * validators' verdicts, what GIO and the D-Bus service file would launch, and that one application
 * id runs through every desktop facility and the metainfo. The helpers run external commands with
 * merged output and a minute's limit, split Exec lines with GLib's shell parser, and read single
 * keys through GKeyFile. The last test copies the relay-path probe into the tree, behind a user
 * link and into the build folder, and checks which relay each copy names.
 */
#include "InstalledTree.h"
#include "TestEnvironment.h"

#include "app/LauncherBadge.h"
#include "core/ApplicationID.h"
#include "core/LoginItem.h"
#include "core/Paths.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QXmlStreamReader>
#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace InstalledTree;

namespace {

// The PNG sizes the tree must hold, shared by the file-list test and the size test.
const int iconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct ProcessResult
{
    // Kept at -1 when run() gives up, so any check for exit code 0 fails.
    int exitCode = -1;
    QByteArray output;
};

ProcessResult run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    // Merged so that what a validator prints on either stream ends up in output.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A run longer than 60 s or a crash returns the default result: exit code -1 and no output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAll()};
}

// An Exec-style line split into words as GLib splits it for the desktop and the bus does for a
// service file.
QStringList words(const QByteArray& line)
{
    gchar** argv = nullptr;
    // On a parse failure the result is one marker word holding the raw line, so the comparison
    // fails and shows that line.
    if (!g_shell_parse_argv(line.constData(), nullptr, &argv, nullptr))
        return {QStringLiteral("<unparsable: %1>").arg(QString::fromUtf8(line))};
    QStringList result;
    for (gchar** word = argv; *word; ++word)
        result.append(QString::fromUtf8(*word));
    g_strfreev(argv);
    return result;
}

QByteArray keyFileString(const QString& file, const char* group, const char* key)
{
    GKeyFile* keyFile = g_key_file_new();
    QByteArray value;
    // A missing file, group or key leaves the value empty rather than failing.
    if (g_key_file_load_from_file(keyFile, QFile::encodeName(file).constData(), G_KEY_FILE_NONE,
                                  nullptr)) {
        gchar* raw = g_key_file_get_string(keyFile, group, key, nullptr);
        value = raw;
        g_free(raw);
    }
    g_key_file_free(keyFile);
    return value;
}

const QString desktopEntry = QStringLiteral("share/applications/dev.orvane.Deploy.desktop");
const QString serviceFile = QStringLiteral("share/dbus-1/services/dev.orvane.Deploy.service");
const QString metainfo = QStringLiteral("share/metainfo/dev.orvane.Deploy.metainfo.xml");

} // namespace

TEST(InstalledTree, HoldsTheProgramAndItsDesktopFilesAndNothingElse)
{
    QStringList expected = {
        QStringLiteral("bin/orvane-deploy"),
        QStringLiteral("bin/orvane-mcp"),
        desktopEntry,
        serviceFile,
        metainfo,
        QStringLiteral("share/icons/hicolor/scalable/apps/dev.orvane.Deploy.svg"),
        QStringLiteral("share/icons/hicolor/symbolic/apps/dev.orvane.Deploy-symbolic.svg"),
        QStringLiteral("share/icons/hicolor/symbolic/apps/dev.orvane.Deploy-active-symbolic.svg"),
    };
    // One PNG per size; for example, 48 gives
    // share/icons/hicolor/48x48/apps/dev.orvane.Deploy.png.
    for (const int size : iconSizes)
        expected.append(
            QStringLiteral("share/icons/hicolor/%1x%1/apps/dev.orvane.Deploy.png").arg(size));
    expected.sort();

    QStringList installed;
    // System and Hidden are included so that dotfiles, broken links and other special files also
    // count as unexpected files.
    QDirIterator files(prefix(), QDir::Files | QDir::System | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        installed.append(QDir(prefix()).relativeFilePath(files.next()));
    installed.sort();
    EXPECT_EQ(installed, expected);
}

TEST(InstalledTree, RelayIsALinkToTheProgramAndTheProgramRuns)
{
    // symLinkTarget gives the resolved absolute path, so this only proves that the link reaches
    // the program; the next lines check the text stored in the link.
    EXPECT_EQ(QFile::symLinkTarget(relay()), program());
    char target[64] = {};
    // readlink returns the byte count and writes no terminating NUL; the zeroed buffer, with one
    // byte kept free, supplies it. 13 is the length of "orvane-deploy".
    EXPECT_EQ(::readlink(QFile::encodeName(relay()).constData(), target, sizeof(target) - 1), 13);
    EXPECT_STREQ(target, "orvane-deploy") << "relative, so that the tree can move";
    const ProcessResult version = run(program(), {QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "orvane-deploy " ORVANE_VERSION "\n");
}

TEST(InstalledTree, IconsHaveTheirSizes)
{
    for (const int size : iconSizes) {
        QImageReader reader(
            path(QStringLiteral("share/icons/hicolor/%1x%1/apps/dev.orvane.Deploy.png").arg(size)));
        EXPECT_EQ(reader.format(), "png") << size;
        EXPECT_EQ(reader.size(), QSize(size, size)) << size;
    }
    for (const char* svg :
         {"scalable/apps/dev.orvane.Deploy.svg", "symbolic/apps/dev.orvane.Deploy-symbolic.svg",
          "symbolic/apps/dev.orvane.Deploy-active-symbolic.svg"}) {
        QImageReader reader(path(QStringLiteral("share/icons/hicolor/") + QLatin1String(svg)));
        EXPECT_TRUE(reader.canRead()) << svg << ": " << reader.errorString().toStdString();
    }
}

TEST(InstalledTree, PassesTheDesktopValidators)
{
    struct Case
    {
        QString validator;
        QStringList arguments;
    };
    // Each path goes in as its own argument with no shell, so the prefix's space and quote reach
    // the validator as they are.
    const Case cases[] = {
        {QStringLiteral("desktop-file-validate"), {path(desktopEntry)}},
        {QStringLiteral("appstreamcli"),
         {QStringLiteral("validate"), QStringLiteral("--no-net"), QStringLiteral("--strict"),
          path(metainfo)}},
    };
    for (const Case& testCase : cases) {
        const ProcessResult result = run(testCase.validator, testCase.arguments);
        EXPECT_EQ(result.exitCode, 0) << testCase.validator.toStdString() << ":\n"
                                      << result.output.toStdString();
        // desktop-file-validate exits 0 on mere warnings; they are faults all the same.
        if (testCase.validator == u"desktop-file-validate") {
            EXPECT_EQ(result.output.toStdString(), "");
        }
    }
}

TEST(InstalledTree, LaunchersStartTheInstalledProgram)
{
    // GIO refuses an entry whose TryExec names no executable, so loading it proves that one too.
    GDesktopAppInfo* info =
        g_desktop_app_info_new_from_filename(QFile::encodeName(path(desktopEntry)).constData());
    ASSERT_NE(info, nullptr);
    // The command line must split into exactly one word, the absolute program path, which proves
    // that the Exec line quotes the prefix's space and quote.
    EXPECT_EQ(words(g_app_info_get_commandline(G_APP_INFO(info))), QStringList{program()});
    gchar* icon = g_desktop_app_info_get_string(info, "Icon");
    EXPECT_STREQ(icon, "dev.orvane.Deploy");
    g_free(icon);
    gchar* windowClass = g_desktop_app_info_get_string(info, "StartupWMClass");
    EXPECT_STREQ(windowClass, "dev.orvane.Deploy");
    g_free(windowClass);
    const gchar* const* actions = g_desktop_app_info_list_actions(info);
    // The action list ends in a null pointer: a first entry that is not null and a null second
    // entry mean exactly one action.
    ASSERT_NE(actions[0], nullptr);
    EXPECT_STREQ(actions[0], "background");
    EXPECT_EQ(actions[1], nullptr);
    g_object_unref(info);

    // The action's Exec and the service's Exec are read raw through GKeyFile and split the same
    // way; both must start the program with --background.
    EXPECT_EQ(words(keyFileString(path(desktopEntry), "Desktop Action background", "Exec")),
              (QStringList{program(), QStringLiteral("--background")}));
    EXPECT_EQ(keyFileString(path(serviceFile), "D-BUS Service", "Name"), "dev.orvane.Deploy");
    EXPECT_EQ(words(keyFileString(path(serviceFile), "D-BUS Service", "Exec")),
              (QStringList{program(), QStringLiteral("--background")}));
}

TEST(InstalledTree, EveryDesktopFacilityNamesTheOneEntry)
{
    const QString entryName = QFileInfo(desktopEntry).fileName();
    // Ties the code's constants to the installed file names, so a renamed id fails here.
    EXPECT_EQ(entryName, ApplicationID::value() + QStringLiteral(".desktop"));
    EXPECT_EQ(LauncherBadge::appURI(), QStringLiteral("application://") + entryName);
    EXPECT_EQ(QFileInfo(LoginItem::entryPath()).fileName(), entryName);
    // completeBaseName drops only the final suffix: "dev.orvane.Deploy.service" becomes
    // "dev.orvane.Deploy".
    EXPECT_EQ(QFileInfo(serviceFile).completeBaseName(), ApplicationID::value());

    QFile file(path(metainfo));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString id;
    QString launchable;
    QString newestRelease;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"id")
            id = xml.readElementText();
        else if (xml.name() == u"launchable")
            launchable = xml.readElementText();
        else if (xml.name() == u"release" && newestRelease.isEmpty())
            newestRelease = xml.attributes().value(QStringLiteral("version")).toString();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(id, ApplicationID::value());
    EXPECT_EQ(launchable, entryName);
    EXPECT_EQ(newestRelease, QStringLiteral(ORVANE_VERSION)) << "the release list names this one";
}

TEST(InstalledTree, SnippetsNameTheRelayBesideTheRunningProgram)
{
    TestEnvironment environment;
    // The folder of the built executable, where the build-tree copy expects its relay.
    const QString buildFolder = QFileInfo(QStringLiteral(ORVANE_EXECUTABLE)).absolutePath();
    const QString installedCopy = path(QStringLiteral("bin/relay-path-probe"));
    const QString buildCopy =
        buildFolder
        + QStringLiteral("/relay-path-probe-%1").arg(QCoreApplication::applicationPid());
    const QString userLink = environment.home() + QStringLiteral("/.local/bin/orvane-deploy");
    // Removes both copies on every exit, including a failed ASSERT.
    const auto removeCopies = qScopeGuard([&] {
        QFile::remove(installedCopy);
        QFile::remove(buildCopy);
    });
    ASSERT_TRUE(QFile::copy(QStringLiteral(RELAY_PATH_PROBE), installedCopy));
    ASSERT_TRUE(QFile::copy(QStringLiteral(RELAY_PATH_PROBE), buildCopy));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(userLink).absolutePath()));
    ASSERT_TRUE(QFile::link(installedCopy, userLink));

    struct Case
    {
        const char* name;
        QString started;
        QString expectedRelay;
    };
    const Case cases[] = {
        {"installed", installedCopy, relay()},
        // A link the user made elsewhere still leads to the relay of the real tree.
        {"through a link", userLink, relay()},
        {"from the build tree", buildCopy, buildFolder + QStringLiteral("/orvane-mcp")},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const ProcessResult result = run(testCase.started, {});
        QString shellQuoted = testCase.expectedRelay;
        // Inside single quotes a quote is written as '\'': close the quotes, add an escaped quote,
        // reopen. For example, a'b becomes 'a'\''b'.
        shellQuoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
        EXPECT_EQ(QString::fromUtf8(result.output),
                  QStringLiteral("claude mcp add orvane-deploy -- '") + shellQuoted
                      + QStringLiteral("'\n"));
        // The probe also wrote Claude Desktop's configuration, where the command must be the
        // plain, unquoted relay path.
        const QJsonObject config =
            QJsonDocument::fromJson(readFile(Paths::claudeDesktopConfig())).object();
        EXPECT_EQ(config[u"mcpServers"][u"orvane-deploy"][u"command"].toString(),
                  testCase.expectedRelay);
        // The named relay must really exist and be executable.
        EXPECT_TRUE(QFileInfo(testCase.expectedRelay).isExecutable());
    }
}
