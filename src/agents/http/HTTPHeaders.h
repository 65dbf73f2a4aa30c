#pragma once

#include <QList>
#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>

// HTTP header fields in the order they were set. Names keep the spelling they were given but are
// matched without regard to case, as HTTP requires; setting a name that is already there replaces
// that field instead of adding a second one.
class HTTPHeaders
{
public:
    using Field = std::pair<QString, QString>;

    HTTPHeaders() = default;
    HTTPHeaders(std::initializer_list<Field> fields);

    void set(const QString& name, const QString& value);
    void remove(const QString& name);
    [[nodiscard]] std::optional<QString> value(const QString& name) const;
    [[nodiscard]] bool contains(const QString& name) const { return value(name).has_value(); }
    [[nodiscard]] const QList<Field>& fields() const { return m_fields; }
    [[nodiscard]] bool isEmpty() const { return m_fields.isEmpty(); }

    friend bool operator==(const HTTPHeaders&, const HTTPHeaders&) = default;

private:
    [[nodiscard]] qsizetype indexOf(const QString& name) const;

    QList<Field> m_fields;
};
