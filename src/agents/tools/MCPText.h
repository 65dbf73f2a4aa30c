#pragma once

#include <QString>
#include <QStringList>

// Small text rules shared by the agent tools and the agent service.
namespace MCPText {

// Shown to agents in place of a sensitive value: six U+2022 BULLET characters.
inline const QString mask = QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022");

// Removes spaces and tabs, never line breaks, from both ends.
[[nodiscard]] QString trimBlanks(const QString& text);

// Replaces every occurrence of each value, in the order given, by the mask. Callers pass the
// longest values first so that a value containing a shorter one is masked whole.
[[nodiscard]] QString maskText(QString text, const QStringList& values);

// The first `count` characters, never splitting a surrogate pair.
[[nodiscard]] QString prefix(const QString& text, qsizetype count);

} // namespace MCPText
