#pragma once

#include <QList>
#include <QStringView>

#include <span>

// Where a line of text breaks into the visual lines of a given width: after the spaces that end a
// word when the next word does not fit, and inside a word only when that word alone is wider than
// the width. Spaces at the end of a visual line hang past the edge, as in a terminal, so the next
// visual line starts with the word itself. Pure arithmetic over the positions where each
// character is drawn: no font is asked, so a log can measure every line that arrives.
namespace LineBreaks {

// The positions where the visual lines after the first start, in order; none when the text fits.
// `x` holds, for each position 0..text.size(), where it is drawn counted from the line's start,
// or a negative value where no visual line may start (inside a surrogate pair or a cluster).
[[nodiscard]] QList<qsizetype> find(QStringView text, std::span<const qreal> x, qreal width);

} // namespace LineBreaks
