#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>

// HTTP header fields in the order they were set. Names keep the spelling they were given but are
// matched without regard to case, as HTTP requires; setting a name that is already there replaces
// that field instead of adding a second one. Lookups go through an index of the case-folded
// names, so filling in a request's many header lines costs time linear in their number.
class HTTPHeaders
{
public:
    using Field = std::pair<QString, QString>;

    HTTPHeaders() = default;
    HTTPHeaders(std::initializer_list<Field> fields);

    void set(const QString& name, const QString& value);
    [[nodiscard]] std::optional<QString> value(const QString& name) const;
    [[nodiscard]] bool contains(const QString& name) const { return m_index.contains(fold(name)); }
    [[nodiscard]] const QList<Field>& fields() const { return m_fields; }
    [[nodiscard]] bool isEmpty() const { return m_fields.isEmpty(); }

    friend bool operator==(const HTTPHeaders& a, const HTTPHeaders& b)
    {
        return a.m_fields == b.m_fields;
    }

private:
    [[nodiscard]] static QString fold(const QString& name) { return name.toCaseFolded(); }

    QList<Field> m_fields;
    // Case-folded name to its position in m_fields.
    QHash<QString, qsizetype> m_index;
};
