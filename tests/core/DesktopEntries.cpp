#include "DesktopEntries.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PrivateDesktop : public ::testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QByteArray root = QFile::encodeName(m_dir.path());
        qputenv("XDG_DATA_HOME", root + "/user");
        qputenv("XDG_DATA_DIRS", root + "/system");
        qputenv("XDG_CONFIG_HOME", root + "/config");
        // Names are read in Italian where an entry offers them.
        qputenv("LANGUAGE", "it");
        // The folders exist before GIO first looks, so it watches them from the start.
        for (const QString& folder : {DesktopEntries::userFolder(), DesktopEntries::systemFolder(),
                                      DesktopEntries::workFolder(), m_dir.path() + "/config"})
            ASSERT_TRUE(QDir().mkpath(folder));
        writeFile(DesktopEntries::recorderScript(),
                  "#!/bin/sh\nout=\"$1\"\nshift\n"
                  "for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done > \"$out.tmp\"\n"
                  "mv \"$out.tmp\" \"$out\"\n");
        QFile::setPermissions(DesktopEntries::recorderScript(), QFileDevice::ReadOwner
                                                                    | QFileDevice::WriteOwner
                                                                    | QFileDevice::ExeOwner);
    }

    QString root() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

PrivateDesktop* desktop =
    static_cast<PrivateDesktop*>(::testing::AddGlobalTestEnvironment(new PrivateDesktop));

void writeAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    ASSERT_TRUE(file.commit()) << path.toStdString();
}

void writeMimeCache(const QString& folder)
{
    static const QRegularExpression declaresWeb(
        QStringLiteral("^MimeType=.*x-scheme-handler/http;"), QRegularExpression::MultilineOption);
    QByteArray handlers;
    const QStringList entries =
        QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
    for (const QString& entry : entries) {
        if (declaresWeb.match(QString::fromUtf8(readFile(folder + '/' + entry))).hasMatch())
            handlers += entry.toUtf8() + ';';
    }
    writeAtomically(folder + QStringLiteral("/mimeinfo.cache"),
                    "[MIME Cache]\nx-scheme-handler/http=" + handlers + '\n');
}

} // namespace

namespace DesktopEntries {

QString userFolder()
{
    return desktop->root() + QStringLiteral("/user/applications");
}
QString systemFolder()
{
    return desktop->root() + QStringLiteral("/system/applications");
}
QString workFolder()
{
    return desktop->root() + QStringLiteral("/work");
}
QString recorderScript()
{
    return workFolder() + QStringLiteral("/record.sh");
}

QByteArray webEntry(const QString& name, const QString& exec, const QByteArray& extraLines)
{
    QByteArray entry = "[Desktop Entry]\nType=Application\nName=" + name.toUtf8() + '\n';
    if (!exec.isEmpty())
        entry += "Exec=" + exec.toUtf8() + '\n';
    return entry + "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n"
           + extraLines;
}

void install(const QString& folder, const QString& id, const QByteArray& entry)
{
    writeFile(folder + '/' + id + QStringLiteral(".desktop"), entry);
    writeMimeCache(folder);
}

void uninstall(const QString& folder, const QString& id)
{
    QFile::remove(folder + '/' + id + QStringLiteral(".desktop"));
    writeMimeCache(folder);
}

void clear()
{
    for (const QString& folder : {userFolder(), systemFolder()}) {
        QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files))
            dir.remove(file);
    }
    QFile::remove(desktop->root() + QStringLiteral("/config/mimeapps.list"));
}

void setDefaultWebHandler(const QString& id)
{
    writeAtomically(desktop->root() + QStringLiteral("/config/mimeapps.list"),
                    "[Default Applications]\nx-scheme-handler/http=" + id.toUtf8() + ".desktop\n");
}

std::optional<QStringList> recordedArguments(const QString& outputFile)
{
    if (!waitUntil([&] { return QFile::exists(outputFile); }, 10000))
        return std::nullopt;
    QStringList arguments;
    const QByteArray bytes = readFile(outputFile);
    for (const QByteArray& argument : bytes.split('\0').mid(0, bytes.count('\0')))
        arguments.append(QString::fromUtf8(argument));
    return arguments;
}

} // namespace DesktopEntries
