/*
 * Runs the screenshot program. It first confines the environment to a temporary sandbox, then
 * starts a QApplication and parses its options. For each registered scene, or only those named on
 * the command line, it builds a fresh SceneStage in a folder of its own, asks the scene for a
 * widget and saves that widget as a light and a dark PNG. Scenes run in the order of the
 * registry's map, sorted by name. The widget's unique_ptr is declared after the stage, so the
 * widget is destroyed before the stage at the end of each turn. The exit status is 1 when any
 * picture fails or no scene matched.
 */
#include "SceneRegistry.h"
#include "SceneStage.h"

#include "ui/style/AppTheme.h"
#include "ui/style/Icons.h"
#include "ui/style/WindowPalettes.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

#include <memory>

namespace {

void writeFile(const QString& filePath, const QByteArray& bytes)
{
    // Creates the parent folders first, so callers may name files in folders that do not exist
    // yet.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("Cannot write %s", qPrintable(filePath));
}

// Every file the program's objects read or write goes under this folder, never the user's; the
// desktop there has two browsers of its own, so that the pictures show the same "Apri con" menu
// on every machine.
void isolate(const QString& root)
{
    const QString home = root + QStringLiteral("/home");
    // Setting HOME and the XDG folders makes Qt and the program's objects resolve every per-user
    // path under the sandbox.
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (home + QStringLiteral("/.cache")).toUtf8());
    // The only system data folder is the sandbox's share, so desktop entries and MIME handlers
    // come only from the files written below.
    qputenv("XDG_DATA_DIRS", (root + QStringLiteral("/share")).toUtf8());
    QDir().mkpath(home);
    // The agents' token goes to a runtime folder of the sandbox, and never to the user's keyring:
    // there is no session bus at this address.
    const QString runtime = root + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // The XDG base directory specification requires the runtime folder to be readable and writable
    // by its owner only (0700).
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
    // A socket path under the sandbox where nothing listens.
    qputenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + root + QStringLiteral("/no-bus")).toUtf8());
    const QString applications = root + QStringLiteral("/share/applications/");
    // Each entry runs /bin/true, so choosing one of these browsers in a picture launches nothing.
    for (const auto& [id, name] : {std::pair{"firefox-esr", "Firefox ESR"},
                                   std::pair{"org.chromium.Chromium", "Chromium"}}) {
        writeFile(applications + QString::fromLatin1(id) + QStringLiteral(".desktop"),
                  QByteArray("[Desktop Entry]\nType=Application\nName=") + name
                      + "\nExec=/bin/true %u\nMimeType=x-scheme-handler/http;\n");
    }
    // Both browsers are listed as http handlers, Firefox ESR first.
    writeFile(applications + QStringLiteral("mimeinfo.cache"),
              "[MIME Cache]\nx-scheme-handler/http=firefox-esr.desktop;"
              "org.chromium.Chromium.desktop;\n");
}

// Menus are sized to their content instead of shown, and other widgets are shown only if the scene
// left them hidden. After a settle for repaints, the widget is grabbed; a null pixmap or a failed
// save returns false.
bool take(QWidget* widget, const QString& filePath)
{
    widget->ensurePolished();
    if (qobject_cast<QMenu*>(widget))
        widget->adjustSize();
    else if (!widget->isVisible())
        widget->show();
    SceneStage::settle();
    const QPixmap picture = widget->grab();
    return !picture.isNull() && picture.save(filePath, "PNG");
}

} // namespace

int main(int argc, char* argv[])
{
    // Offscreen is only a default, so a platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before anything reads the desktop's folders.
    QTemporaryDir sandbox;
    if (!sandbox.isValid()) {
        QTextStream(stderr) << "orvane-screenshots: no temporary folder\n";
        return 1;
    }
    isolate(sandbox.path());
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane Deploy"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Renders the windows of Orvane Deploy in the light and dark appearance."));
    parser.addHelpOption();
    // The default folder, "screenshots", is relative to the working directory.
    const QCommandLineOption output(QStringLiteral("output"),
                                    QStringLiteral("Folder for the pictures."),
                                    QStringLiteral("folder"), QStringLiteral("screenshots"));
    parser.addOption(output);
    const QCommandLineOption iconTheme(
        QStringLiteral("icon-theme"),
        QStringLiteral("Draw the symbols from this icon theme, as the program does on a desktop "
                       "that has it (by default the program's own drawings, the same everywhere)."),
        QStringLiteral("name"));
    parser.addOption(iconTheme);
    parser.addPositionalArgument(QStringLiteral("scene"),
                                 QStringLiteral("Scenes to render (all when none is named)."));
    // Qt's parser exits the program itself on --help or on an unknown option.
    parser.process(application);

    AppTheme::useFusionStyle();
    // The pictures are the same on every machine, whatever icon theme it has, unless asked.
    if (parser.isSet(iconTheme)) {
        // The desktop's own icon folders: the sandbox's data folders have none.
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths()
                                   << QStringLiteral("/usr/local/share/icons")
                                   << QStringLiteral("/usr/share/icons"));
        QIcon::setThemeName(parser.value(iconTheme));
    } else
        Icons::setUseIconTheme(false);
    const QString folder = parser.value(output);
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "orvane-screenshots: cannot create " << folder << '\n';
        return 1;
    }

    const QStringList wanted = parser.positionalArguments();
    int failures = 0;
    int taken = 0;
    for (const auto& [name, scene] : SceneRegistry::scenes()) {
        if (!wanted.isEmpty() && !wanted.contains(name))
            continue;
        // The light palette is set before the scene builds its widgets, so each scene starts from
        // the same palette whatever the previous one ended with.
        QApplication::setPalette(WindowPalettes::light());
        SceneStage stage(sandbox.filePath(QStringLiteral("scenes/") + name));
        // The program owns what the scene returns, including parented helpers such as the settings
        // delegate.
        std::unique_ptr<QWidget> widget(scene(stage));
        if (!widget) {
            QTextStream(stderr) << "orvane-screenshots: scene " << name << " made nothing\n";
            ++failures;
            continue;
        }
        // The same widget is pictured twice, and only the application palette changes between the
        // shots.
        for (const bool dark : {false, true}) {
            QApplication::setPalette(WindowPalettes::forAppearance(dark));
            const QString filePath = QDir(folder).filePath(
                name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
            if (take(widget.get(), filePath)) {
                ++taken;
                QTextStream(stdout) << filePath << '\n';
            } else {
                QTextStream(stderr) << "orvane-screenshots: cannot save " << filePath << '\n';
                ++failures;
            }
        }
    }
    // Both counts are zero only when no scene ran, for example for a single named scene "foo" that
    // no file registers.
    if (taken == 0 && failures == 0) {
        QTextStream(stderr) << "orvane-screenshots: no scene named " << wanted.join(u' ') << '\n';
        return 1;
    }
    // Failures do not stop the loop; the other scenes are still saved before the exit status
    // reports them.
    return failures == 0 ? 0 : 1;
}
