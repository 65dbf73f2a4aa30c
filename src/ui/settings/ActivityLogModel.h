#pragma once

#include "agents/MCPActivityLog.h"

#include <QAbstractListModel>
#include <QPointer>

// The activity log's entries, newest first, optionally only one client's. It follows the log:
// a recorded call is one row inserted at the top (and the oldest row removed when the log drops
// it), so the list keeps its scroll position and redraws only what changed.
class ActivityLogModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit ActivityLogModel(MCPActivityLog* log, QObject* parent = nullptr);

    // Empty: every client.
    [[nodiscard]] const QString& clientFilter() const { return m_clientFilter; }
    void setClientFilter(const QString& client);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    // The tool for display; a whole sentence for assistive technology.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] const MCPActivityLog::Entry& entry(int row) const { return m_rows.at(row); }

private:
    // The log's entries that pass the filter, newest first.
    [[nodiscard]] QList<MCPActivityLog::Entry> matching() const;
    void follow();

    QPointer<MCPActivityLog> m_log;
    QString m_clientFilter;
    QList<MCPActivityLog::Entry> m_rows;
};
