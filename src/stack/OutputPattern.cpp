/*
 * Splits a pattern at its stars into case-insensitive matchers that must occur in order, each
 * searched from the end of the previous match.
 */
#include "stack/OutputPattern.h"

OutputPattern::OutputPattern(const QString& pattern)
{
    // Leading, trailing or doubled stars add no piece; a pattern of only stars gives none, and it
    // then matches every line.
    for (const QString& piece : pattern.split(QLatin1Char('*'), Qt::SkipEmptyParts))
        m_pieces.append(QStringMatcher(piece, Qt::CaseInsensitive));
}

bool OutputPattern::matches(QStringView line) const
{
    qsizetype from = 0;
    for (const QStringMatcher& piece : m_pieces) {
        const qsizetype found = piece.indexIn(line, from);
        if (found < 0)
            return false;
        from = found + piece.pattern().size();
    }
    return true;
}
