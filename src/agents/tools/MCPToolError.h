#pragma once

#include <QString>

// The argument and lookup failures of the agent tools; the description is the English sentence
// the agent reads.
class MCPToolError
{
public:
    enum class Kind
    {
        missingArgument,
        invalidArgument,
        appNotFound,
        unknownTool,
        notPermitted
    };

    [[nodiscard]] static MCPToolError missingArgument(const QString& name);
    [[nodiscard]] static MCPToolError invalidArgument(const QString& name, const QString& reason);
    // `value` is quoted as the agent sent it.
    [[nodiscard]] static MCPToolError appNotFound(const QString& value);
    [[nodiscard]] static MCPToolError unknownTool(const QString& name);
    [[nodiscard]] static MCPToolError notPermitted(const QString& name);

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString description() const;

    bool operator==(const MCPToolError&) const = default;

private:
    MCPToolError(Kind kind, QString subject, QString reason = {});

    Kind m_kind;
    QString m_subject;
    QString m_reason;
};
