/*
 * Builds, in one pass, a per-line table pointing each repeated key at the physical line where it
 * was first defined. A counter of 1-based file lines moves on by one per line, or by a multiline
 * value's physicalLineCount, so the stored numbers are file lines rather than row indices. A first
 * definition, or a line with no key, stays 0.
 */
#include "ui/envedit/EnvLineFacts.h"

#include <QHash>

EnvLineFacts::EnvLineFacts(const EnvDocument& document)
{
    const auto& lines = document.lines();
    m_firstDefinitionLine.resize(lines.size(), 0);
    // The keys are views into the document's own text, which outlives this loop.
    QHash<QStringView, qsizetype> firstLines;
    qsizetype physicalLine = 1;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const EnvLine& content = lines.at(index).content;
        if (const auto key = lineKey(content)) {
            if (const auto first = firstLines.constFind(*key); first != firstLines.cend())
                m_firstDefinitionLine[index] = *first;
            else
                firstLines.insert(*key, physicalLine);
        }
        const auto* multiline = std::get_if<EnvMultiline>(&content);
        physicalLine += multiline ? multiline->physicalLineCount : 1;
    }
}

std::optional<qsizetype> EnvLineFacts::duplicateOfLine(qsizetype index) const
{
    // Rows out of range answer none as well; 0 can stand for "no duplicate" because counting
    // starts at 1.
    if (index < 0 || index >= m_firstDefinitionLine.size() || m_firstDefinitionLine[index] == 0)
        return std::nullopt;
    return m_firstDefinitionLine[index];
}
