#include "ChildGroup.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// State (field 3) and group (field 5) from /proc/PID/stat; the name before them may hold spaces.
bool readStat(const QString& pid, char& state, qint64& pgrp)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = file.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
    if (fields.size() < 3 || fields.at(0).isEmpty())
        return false;
    state = fields.at(0).at(0);
    pgrp = fields.at(2).toLongLong();
    return true;
}

} // namespace

ChildGroup::ChildGroup(const QString& script)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const QByteArray scriptBytes = script.toUtf8();
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    char* argv[] = {shell, dashC, const_cast<char*>(scriptBytes.constData()), nullptr};
    const int error = posix_spawn(&m_pid, shell, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    m_spawnedAt = QDateTime::currentDateTimeUtc();
    if (error != 0) {
        ADD_FAILURE() << "cannot spawn /bin/sh: " << strerror(error);
        m_pid = -1;
        return;
    }
    m_reaper = std::thread([this] {
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_status = status;
        m_exited = true;
    });
}

ChildGroup::~ChildGroup()
{
    if (m_pid > 1)
        ::kill(-m_pid, SIGKILL);
    if (m_reaper.joinable())
        m_reaper.join();
}

int liveGroupMembers(pid_t pgid)
{
    int count = 0;
    const QStringList entries =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        entry.toInt(&numeric);
        char state = 0;
        qint64 group = 0;
        if (numeric && readStat(entry, state, group) && group == pgid && state != 'Z'
            && state != 'X')
            ++count;
    }
    return count;
}

bool processIsLive(pid_t pid)
{
    char state = 0;
    qint64 group = 0;
    return pid > 0 && readStat(QString::number(pid), state, group) && state != 'Z' && state != 'X';
}

pid_t readPID(const QString& path)
{
    pid_t pid = 0;
    EXPECT_TRUE(waitUntil(
        [&] {
            pid = readFile(path).trimmed().toInt();
            return pid > 0;
        },
        10000));
    return pid;
}
