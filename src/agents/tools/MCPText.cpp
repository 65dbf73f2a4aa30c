#include "agents/tools/MCPText.h"

namespace MCPText {

QString trimBlanks(const QString& text)
{
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start);
}

QString maskText(QString text, const QStringList& values)
{
    for (const QString& value : values) {
        if (!value.isEmpty())
            text.replace(value, mask);
    }
    return text;
}

QString prefix(const QString& text, qsizetype count)
{
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count && end < text.size(); ++taken) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size()
                          && text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.first(end);
}

} // namespace MCPText
