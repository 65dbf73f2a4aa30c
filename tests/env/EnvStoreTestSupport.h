#pragma once

#include "env/EnvStore.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

// A project folder with a .env file and a backup folder inside a private test folder.
struct StoreFixture
{
    TestEnvironment environment;
    QString folder = environment.root() + QStringLiteral("/project");
    QString file = folder + QStringLiteral("/.env");
    QString backupFolder = environment.root() + QStringLiteral("/data/env-backups/a1");
    EnvStore store{file, backupFolder};

    StoreFixture() { QDir().mkpath(folder); }
};

// Every name in a folder, hidden ones included, sorted.
inline QStringList namesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    return names;
}

// The permission bits of a path (following links); -1 when it cannot be read.
inline int permissionsOf(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

inline EnvDocument documentOf(const char* text)
{
    return EnvDocument::parse(QString::fromUtf8(text));
}
