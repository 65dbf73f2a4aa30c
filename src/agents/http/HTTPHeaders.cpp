#include "agents/http/HTTPHeaders.h"

HTTPHeaders::HTTPHeaders(std::initializer_list<Field> fields)
{
    for (const Field& field : fields)
        set(field.first, field.second);
}

void HTTPHeaders::set(const QString& name, const QString& value)
{
    const QString folded = fold(name);
    const auto position = m_index.constFind(folded);
    if (position != m_index.cend()) {
        m_fields[*position] = {name, value};
        return;
    }
    m_index.insert(folded, m_fields.size());
    m_fields.append({name, value});
}

std::optional<QString> HTTPHeaders::value(const QString& name) const
{
    const auto position = m_index.constFind(fold(name));
    if (position == m_index.cend())
        return std::nullopt;
    return m_fields.at(*position).second;
}
