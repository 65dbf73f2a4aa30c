#pragma once

#include <QString>

// Why an app's process could not be started; the description follows the process manager's prefix.
class ProcessRunnerError
{
public:
    enum class Kind
    {
        pipeFailed,
        spawnFailed
    };

    [[nodiscard]] static ProcessRunnerError pipeFailed(int errorNumber)
    {
        return {Kind::pipeFailed, errorNumber};
    }
    [[nodiscard]] static ProcessRunnerError spawnFailed(int errorNumber)
    {
        return {Kind::spawnFailed, errorNumber};
    }

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] int errorNumber() const { return m_errorNumber; }
    [[nodiscard]] QString description() const;

    bool operator==(const ProcessRunnerError&) const = default;

private:
    ProcessRunnerError(Kind kind, int errorNumber)
        : m_kind(kind)
        , m_errorNumber(errorNumber)
    {}

    Kind m_kind;
    int m_errorNumber;
};
