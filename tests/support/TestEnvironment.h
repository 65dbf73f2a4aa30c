#pragma once

#include "QtPrinting.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <optional>

// A private HOME with its own XDG folders for one test, so nothing touches the real user's files.
// The previous values come back when it goes away.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    [[nodiscard]] QString root() const { return m_dir.path(); }
    [[nodiscard]] QString home() const { return m_dir.path() + QStringLiteral("/home"); }

    // Sets (or, with no value, unsets) a variable for the life of this object.
    void set(const char* name, std::optional<QByteArray> value);

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

// Writes a file, creating its folder; fails the test when it cannot.
void writeFile(const QString& path, const QByteArray& bytes);
[[nodiscard]] QByteArray readFile(const QString& path);

// Runs the event loop until the condition holds or the time is up; returns the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Descriptors open in this process now, to prove that an operation leaks none.
[[nodiscard]] int openDescriptorCount();
