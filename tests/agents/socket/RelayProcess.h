#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What an agent client passes to the relay: HOME, LOGNAME, PATH, SHELL, TERM and USER only (HOME
// being the test's own), plus the given extras.
[[nodiscard]] QProcessEnvironment strippedEnvironment(const QStringList& extras = {});

// The program under test, built beside its relay link.
[[nodiscard]] QString builtProgram();
[[nodiscard]] QString builtRelay();

// One relay process with its standard streams, driven from the test's event loop.
class RelayProcess
{
public:
    RelayProcess(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment, const QString& folder);
    ~RelayProcess();

    void write(const QByteArray& bytes) { m_process.write(bytes); }
    void closeInput() { m_process.closeWriteChannel(); }
    // Spins the event loop until the output holds at least size bytes.
    [[nodiscard]] bool waitForOutput(qsizetype size, int timeoutMs);
    [[nodiscard]] bool waitForExit(int timeoutMs);

    [[nodiscard]] QByteArray output() const { return m_output; }
    [[nodiscard]] QByteArray errors() const { return m_errors; }
    [[nodiscard]] int exitCode() const { return m_process.exitCode(); }
    [[nodiscard]] bool exitedNormally() const
    {
        return m_process.exitStatus() == QProcess::NormalExit;
    }

private:
    void collect();

    QProcess m_process;
    QByteArray m_output;
    QByteArray m_errors;
};
