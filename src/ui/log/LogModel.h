#pragma once

#include "core/AppProcess.h"
#include "core/LogLine.h"
#include "ui/log/StyledLine.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <deque>
#include <optional>

// One row per line of an app's capped log, read in place from the AppProcess. The rows follow
// the log as it changes: lines appended become rows inserted at the end, lines trimmed or cleared
// become rows removed from the front, so a view keeps its selection and scroll position. Changes
// that arrive close together reach the view as one update. A row's line is parsed into styled
// runs the first time someone asks for it. Main thread only.
class LogModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Lines that arrive within this time of the first unseen one reach the view in one update,
    // so a chatty app costs one update per frame, whatever the number of its batches.
    static constexpr std::chrono::milliseconds updateInterval{16};
    // Longer lines are drawn up to this many columns and then marked as cut; copying them gives
    // the whole line.
    static constexpr qsizetype shownColumns = 4000;

    explicit LogModel(QObject* parent = nullptr);
    ~LogModel() override;

    // The log to show; none shows nothing.
    void setProcess(AppProcess* process);
    [[nodiscard]] AppProcess* process() const { return m_process; }

    // While not live (nobody sees the log), changes are only noted; going live catches up at
    // once in one update.
    void setLive(bool live);
    [[nodiscard]] bool isLive() const { return m_live; }

    // Takes in what the log holds now. The timer calls it; so may anyone who needs the rows to be
    // current at once.
    void update();

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The id of the line shown on a row, and the row showing a line.
    [[nodiscard]] qint64 lineID(int row) const { return m_firstID + row; }
    [[nodiscard]] std::optional<int> row(qint64 lineID) const;
    // The log's line on a row, when the log still holds it.
    [[nodiscard]] const LogLine* line(int row) const;
    [[nodiscard]] LogLine::Source source(int row) const;
    // The row's visible text and runs; empty when the line is gone and was never drawn.
    [[nodiscard]] const StyledLine& styledLine(int row) const;
    // The plain text of a row, as copied: without colours.
    [[nodiscard]] QString plainText(int row) const;

private:
    void noteChange();
    void reload();

    QPointer<AppProcess> m_process;
    QMetaObject::Connection m_connection;
    qint64 m_firstID = 0;
    mutable std::deque<std::optional<StyledLine>> m_rows;
    QTimer m_timer;
    bool m_live = true;
    bool m_changed = false;
};
