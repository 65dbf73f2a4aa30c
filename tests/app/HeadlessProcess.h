#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The real program, started by a test with the test's environment (its private HOME and XDG
// folders and its session bus).
class HeadlessProcess
{
public:
    explicit HeadlessProcess(QStringList arguments = {QStringLiteral("--headless")});
    ~HeadlessProcess();
    HeadlessProcess(const HeadlessProcess&) = delete;
    HeadlessProcess& operator=(const HeadlessProcess&) = delete;

    [[nodiscard]] QProcess& process() { return m_process; }
    // Waits (generously) for the end; false when it did not come.
    [[nodiscard]] bool waitForEnd(int timeoutMs = 20000);
    // Standard error read so far.
    [[nodiscard]] QString errorOutput();
    [[nodiscard]] QString standardOutput();

private:
    QProcess m_process;
    QByteArray m_error;
};

// Whether some connection owns the program's well-known name on the session bus.
[[nodiscard]] bool applicationNameIsOwned();
