#include "core/BrowserCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int entryCount = 200;
constexpr int rounds = 50;

// A desktop with entryCount web handlers, indexed as an installation leaves them.
bool writeDesktop(const QString& applications)
{
    if (!QDir().mkpath(applications))
        return false;
    QByteArray handlers;
    for (int i = 0; i < entryCount; ++i) {
        const QByteArray id = "browser-" + QByteArray::number(i);
        QFile entry(applications + '/' + QString::fromLatin1(id) + QStringLiteral(".desktop"));
        if (!entry.open(QIODevice::WriteOnly))
            return false;
        entry.write("[Desktop Entry]\nType=Application\nName=Browser " + QByteArray::number(i)
                    + "\nExec=/bin/true %u\nIcon=web-browser\n"
                      "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n");
        handlers += id + ".desktop;";
    }
    QFile cache(applications + QStringLiteral("/mimeinfo.cache"));
    if (!cache.open(QIODevice::WriteOnly))
        return false;
    cache.write("[MIME Cache]\nx-scheme-handler/http=" + handlers + '\n');
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir dir;
    // GIO reads these once, at its first look.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/user")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dir.path() + QStringLiteral("/system")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    QCoreApplication app(argc, argv);
    if (!writeDesktop(dir.path() + QStringLiteral("/user/applications"))) {
        std::fputs("cannot write the desktop entries\n", stderr);
        return 1;
    }

    QElapsedTimer timer;
    timer.start();
    BrowserCatalog catalog;
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    if (catalog.browsers().size() != entryCount) {
        std::fputs("the catalogue does not list every entry\n", stderr);
        return 1;
    }
    timer.restart();
    for (int i = 0; i < rounds; ++i)
        catalog.refresh();
    const double refreshMs = double(timer.nsecsElapsed()) / 1e6 / rounds;

    QTextStream out(stdout);
    out << "first listing of " << entryCount << " browsers: " << firstMs << " ms\n";
    out << "refresh of " << entryCount << " browsers: " << refreshMs << " ms\n";
    return 0;
}
