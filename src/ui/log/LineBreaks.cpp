#include "ui/log/LineBreaks.h"

namespace LineBreaks {

QList<qsizetype> find(QStringView text, std::span<const qreal> x, qreal width)
{
    const auto isSpace = [&](qsizetype i) { return text[i] == u' '; };
    QList<qsizetype> breaks;
    qsizetype end = text.size();
    while (end > 0 && isSpace(end - 1))
        --end;
    // A little slack, so that text exactly as wide as the line still fits after rounding.
    const qreal limit = width + 0.01;
    qsizetype start = 0;
    while (x[end] - x[start] > limit) {
        // Scans the visual line from its start until a character crosses the edge, noting the
        // last word start whose line fits and the last position that fits at all.
        qsizetype wordStart = -1;
        qsizetype lastFit = -1;
        qsizetype crossing = end;
        bool seenWord = false;
        for (qsizetype i = start + 1; i <= end; ++i) {
            if (x[i] < 0)
                continue;
            if (!isSpace(i - 1)) {
                if (x[i] - x[start] > limit) {
                    crossing = i;
                    break;
                }
                lastFit = i;
                seenWord = true;
            } else if (seenWord && i < end && !isSpace(i)) {
                wordStart = i;
            }
        }
        if (wordStart > start)
            start = wordStart;
        else if (lastFit > start)
            start = lastFit;
        else // one character wider than the line: it stands alone
            start = crossing;
        breaks.append(start);
    }
    return breaks;
}

} // namespace LineBreaks
