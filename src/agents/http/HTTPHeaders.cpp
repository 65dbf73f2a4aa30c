#include "agents/http/HTTPHeaders.h"

HTTPHeaders::HTTPHeaders(std::initializer_list<Field> fields)
{
    for (const Field& field : fields)
        set(field.first, field.second);
}

void HTTPHeaders::set(const QString& name, const QString& value)
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        m_fields.append({name, value});
    else
        m_fields[index] = {name, value};
}

void HTTPHeaders::remove(const QString& name)
{
    const qsizetype index = indexOf(name);
    if (index >= 0)
        m_fields.removeAt(index);
}

std::optional<QString> HTTPHeaders::value(const QString& name) const
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        return std::nullopt;
    return m_fields.at(index).second;
}

qsizetype HTTPHeaders::indexOf(const QString& name) const
{
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
