#pragma once

#include "env/EnvEditorRegistry.h"
#include "env/EnvFileWatcher.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

// Generous: the machine running the tests may be busy.
constexpr int deadlineMs = 10000;

// Lets the event loop run for a while, for checks that nothing (more) happens.
inline void spin(int ms)
{
    waitUntil([] { return false; }, ms);
}

// Another program writing the file in place, as a shell redirection does.
inline void writeFromShell(const QString& path, const QByteArray& bytes)
{
    QProcess shell;
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$1\" > \"$2\""),
                 QStringLiteral("sh"), QString::fromUtf8(bytes), path});
    ASSERT_TRUE(shell.waitForFinished(deadlineMs));
    ASSERT_EQ(shell.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(shell.exitCode(), 0);
}

// A project folder with .env files, a backup root and the registry of their sessions, inside a
// private test folder.
struct EditorFixture
{
    TestEnvironment environment;
    QString folder = environment.root() + QStringLiteral("/project");
    QString backupRoot = environment.root() + QStringLiteral("/data/env-backups");
    EnvEditorRegistry registry{backupRoot};

    EditorFixture() { QDir().mkpath(folder); }

    [[nodiscard]] QString path(const QString& name = QStringLiteral(".env")) const
    {
        return folder + u'/' + name;
    }

    [[nodiscard]] EditableEnvFile file(const QString& name = QStringLiteral(".env")) const
    {
        return {name, path(name), QFile::exists(path(name))};
    }

    // The session of a file after writing its bytes (none: the file stays missing).
    EnvEditorModel* open(const QByteArray& bytes, const QString& name = QStringLiteral(".env"),
                         const QString& appID = QStringLiteral("a1"))
    {
        writeFile(path(name), bytes);
        return registry.model(appID, file(name));
    }

    // Waits until a watcher of its own has reported a change of the file and the session's
    // watcher, which saw the same events with the same delay, has had time to react.
    void settleAfterChange(const QString& name, const std::function<void()>& change)
    {
        int reports = 0;
        EnvFileWatcher probe(path(name), [&] { ++reports; });
        change();
        ASSERT_TRUE(waitUntil([&] { return reports > 0; }, deadlineMs));
        spin(3 * EnvFileWatcher::debounceMs);
    }
};

// The index of the line defining the key; fails the test when there is none.
inline qsizetype indexOf(const EnvEditorModel& model, const char* key)
{
    const auto index = model.document().firstIndex(QString::fromUtf8(key));
    EXPECT_TRUE(index.has_value()) << key;
    return index.value_or(-1);
}
