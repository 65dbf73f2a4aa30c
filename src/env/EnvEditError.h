#pragma once

#include <QString>

// Why an edit of a .env document, or the decoding of its bytes, was refused. The description is
// shown to the user as it stands.
class EnvEditError
{
public:
    enum class Kind
    {
        invalidKey,
        duplicateKey,
        notEditable,
        lineOutOfRange,
        multilineValue,
        notUTF8
    };

    [[nodiscard]] static EnvEditError invalidKey(const QString& name);
    [[nodiscard]] static EnvEditError duplicateKey(const QString& name);
    [[nodiscard]] static EnvEditError notEditable(qsizetype lineIndex);
    [[nodiscard]] static EnvEditError lineOutOfRange(qsizetype lineIndex);
    [[nodiscard]] static EnvEditError multilineValue();
    [[nodiscard]] static EnvEditError notUTF8();

    [[nodiscard]] Kind kind() const { return m_kind; }
    // The rejected name of invalidKey and duplicateKey.
    [[nodiscard]] const QString& name() const { return m_name; }
    // The logical line index of notEditable and lineOutOfRange.
    [[nodiscard]] qsizetype lineIndex() const { return m_lineIndex; }
    [[nodiscard]] QString description() const;

    bool operator==(const EnvEditError&) const = default;

private:
    explicit EnvEditError(Kind kind, QString name = {}, qsizetype lineIndex = 0);

    Kind m_kind;
    QString m_name;
    qsizetype m_lineIndex;
};
