#include "agents/tools/MCPArguments.h"

#include "agents/tools/MCPText.h"

#include <QCborValue>
#include <QJsonArray>
#include <cmath>

namespace {

std::optional<qint64> parseDecimal(const QString& text)
{
    qsizetype start = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        start = 1;
    if (start == text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    // QString's parser does not take a leading "+"; the sign is checked above.
    const qint64 value = text.sliced(start).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return text.startsWith(QLatin1Char('-')) ? -value : value;
}

std::optional<qint64> truncated(double number)
{
    if (!std::isfinite(number))
        return std::nullopt;
    const double whole = std::trunc(number);
    // 2^63 is exactly representable; every double below it in magnitude fits a qint64.
    constexpr double limit = 9223372036854775808.0;
    if (whole >= limit || whole < -limit)
        return std::nullopt;
    return static_cast<qint64>(whole);
}

} // namespace

std::optional<QString> MCPArguments::string(const QString& name) const
{
    const QJsonValue value = m_values.value(name);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

std::optional<qint64> MCPArguments::integer(const QString& name) const
{
    const QJsonValue value = m_values.value(name);
    if (value.isString())
        return parseDecimal(value.toString());
    if (!value.isDouble())
        return std::nullopt;
    // Integers beyond 2^53 keep their exact value only in the integer form.
    const QCborValue exact = QCborValue::fromJsonValue(value);
    if (exact.isInteger())
        return exact.toInteger();
    return truncated(value.toDouble());
}

std::optional<bool> MCPArguments::boolean(const QString& name) const
{
    const QJsonValue value = m_values.value(name);
    if (value.isBool())
        return value.toBool();
    if (value.toString() == QLatin1String("true"))
        return true;
    if (value.toString() == QLatin1String("false"))
        return false;
    return std::nullopt;
}

std::optional<QStringList> MCPArguments::stringArray(const QString& name) const
{
    const QJsonValue value = m_values.value(name);
    if (value.isArray()) {
        QStringList result;
        for (const QJsonValue element : value.toArray()) {
            if (element.isString())
                result.append(element.toString());
        }
        return result;
    }
    if (value.isString()) {
        QStringList result;
        for (const QString& piece : value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            result.append(MCPText::trimBlanks(piece));
        return result;
    }
    return std::nullopt;
}
