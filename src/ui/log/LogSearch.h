#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <span>

class LogModel;

// The occurrences of a text in the visible text of a log's rows, ignoring case, kept up to date
// as rows arrive and leave, with one of them current. Matches are held by line id, so they stay
// right while rows move up. Main thread only.
class LogSearch : public QObject
{
    Q_OBJECT

public:
    // Beyond this many matches in one line the rest of that line is not marked; the count says so.
    static constexpr qsizetype maxMatchesPerLine = 100;

    struct Match
    {
        qint64 lineID = 0;
        qsizetype start = 0;
        qsizetype length = 0;

        bool operator==(const Match&) const = default;
    };

    explicit LogSearch(LogModel& model, QObject* parent = nullptr);

    // An empty text ends the search. A new text makes the newest match current.
    void setText(const QString& text);
    [[nodiscard]] const QString& text() const { return m_text; }

    [[nodiscard]] qsizetype count() const { return m_matches.size(); }
    // Some line had more matches than are marked.
    [[nodiscard]] bool isCapped() const { return !m_cappedLineIDs.isEmpty(); }
    // The position of the current match among all of them, when there is one.
    [[nodiscard]] std::optional<qsizetype> currentPosition() const { return m_current; }
    [[nodiscard]] std::optional<Match> current() const;
    // The matches of one line, in order.
    [[nodiscard]] std::span<const Match> matches(qint64 lineID) const;

    // Moves to the next match (towards the end of the log) or the previous one, wrapping around.
    void next();
    void previous();

Q_SIGNALS:
    // The matches or the current one changed.
    void changed();
    // The current match became another one (not when it only moved to another row).
    void currentChanged();

private:
    void searchRows(int first, int last);
    void dropLines(qint64 firstID, qint64 lastID);
    void rebuild();
    void moveBy(qsizetype step);

    LogModel& m_model;
    QString m_text;
    QList<Match> m_matches;
    // The lines that hit the per-line limit, oldest first.
    QList<qint64> m_cappedLineIDs;
    std::optional<qsizetype> m_current;
};
