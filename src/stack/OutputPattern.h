#pragma once

#include <QList>
#include <QString>
#include <QStringMatcher>
#include <QStringView>

// The text an app prints when it is ready, as a readiness pattern gives it: found anywhere in a
// line, ignoring case, where "*" stands for any run of characters ("ready in * ms"). Each piece
// between stars is looked for once, after the one before, so a line costs at most its length
// times the pattern's, which AppReadiness bounds: never more than linear in the line.
class OutputPattern
{
public:
    explicit OutputPattern(const QString& pattern);

    [[nodiscard]] bool matches(QStringView line) const;

private:
    QList<QStringMatcher> m_pieces;
};
