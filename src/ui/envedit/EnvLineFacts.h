#pragma once

#include "env/EnvDocument.h"

#include <QList>

#include <optional>

// What the table shows about a line that depends on the lines before it: whether it repeats a key
// defined earlier, and on which physical line that first definition starts. Worked out for the
// whole document in one pass, so that drawing a row of a long file costs no search.
class EnvLineFacts
{
public:
    EnvLineFacts() = default;
    explicit EnvLineFacts(const EnvDocument& document);

    // For a later definition of a key, the 1-based physical line where its first definition
    // starts; none for first definitions and for lines without a key.
    [[nodiscard]] std::optional<qsizetype> duplicateOfLine(qsizetype index) const;

    bool operator==(const EnvLineFacts&) const = default;

private:
    // Per line: the physical line of the first definition, or 0.
    QList<qsizetype> m_firstDefinitionLine;
};
