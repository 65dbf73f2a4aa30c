/*
 * Keeps a filtered, newest-first copy of the activity log's entries as a flat list model. The
 * constructor and setClientFilter rebuild the rows whole, the latter with a model reset. follow
 * runs on every log change and compares the freshly filtered list with the rows shown by entry id.
 * When the change is only new entries on top and old ones dropped at the bottom, it emits exact
 * remove and insert notifications; any other change resets the model. data gives the tool name for
 * display and a full sentence, with app, outcome, client, date and message, for accessibility.
 */
#include "ui/settings/ActivityLogModel.h"

#include "ui/settings/ActivityLook.h"

ActivityLogModel::ActivityLogModel(MCPActivityLog* log, QObject* parent)
    : QAbstractListModel(parent)
    , m_log(log)
{
    connect(m_log, &MCPActivityLog::entriesChanged, this, &ActivityLogModel::follow);
    m_rows = matching();
}

void ActivityLogModel::setClientFilter(const QString& client)
{
    if (client == m_clientFilter)
        return;
    m_clientFilter = client;
    beginResetModel();
    m_rows = matching();
    endResetModel();
}

int ActivityLogModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant ActivityLogModel::data(const QModelIndex& index, int role) const
{
    // Rows outside the list yield an empty value.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const MCPActivityLog::Entry& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.tool;
    case Qt::AccessibleTextRole: {
        // For instance the tool, a space and the app, then ": Eseguito, ", the client · the date,
        // then ". " and the message when there is one.
        QString sentence = row.tool;
        if (row.app)
            sentence += QLatin1Char(' ') + *row.app;
        sentence += QStringLiteral(": ") + ActivityLook::outcomeText(row.outcome)
                    + QStringLiteral(", ") + ActivityLook::sourceText(row);
        if (row.message)
            sentence += QStringLiteral(". ") + *row.message;
        return sentence;
    }
    default:
        return {};
    }
}

QList<MCPActivityLog::Entry> ActivityLogModel::matching() const
{
    QList<MCPActivityLog::Entry> rows;
    if (!m_log)
        return rows;
    const QList<MCPActivityLog::Entry>& entries = m_log->entries();
    // The log is walked backwards so the rows come out newest first; an empty filter keeps every
    // client.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (m_clientFilter.isEmpty() || entry->client == m_clientFilter)
            rows.append(*entry);
    }
    return rows;
}

void ActivityLogModel::follow()
{
    QList<MCPActivityLog::Entry> rows = matching();
    // The usual change: new entries on top of the rows shown, the oldest ones perhaps dropped.
    // The newest row shown is then found at the position of the number of new entries, and the
    // rows after it follow in the same order.
    qsizetype added = -1;
    // added is where the current top row lies in the new list, or -1 when the list shown is empty
    // or that row is gone.
    if (!m_rows.isEmpty()) {
        for (qsizetype index = 0; index < rows.size(); ++index) {
            if (rows.at(index).id == m_rows.constFirst().id) {
                added = index;
                break;
            }
        }
    }
    // Old rows [9, 8, 7, 6] against new [11, 10, 9, 8, 7] give added = 2 and kept = 3; ids 9, 8, 7
    // match, so row 3 is removed and rows 0–1 are inserted.
    const qsizetype kept = added < 0 ? 0 : rows.size() - added;
    bool follows = added >= 0 && kept <= m_rows.size();
    for (qsizetype index = 0; follows && index < kept; ++index)
        follows = rows.at(added + index).id == m_rows.at(index).id;
    // A reset also covers the first entries reaching an empty list, since added is then -1.
    if (!follows) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    // Removing from the bottom first leaves exactly the rows that make up the new list's tail.
    if (kept < m_rows.size()) {
        beginRemoveRows({}, static_cast<int>(kept), static_cast<int>(m_rows.size() - 1));
        m_rows.resize(kept);
        endRemoveRows();
    }
    // After the removal the rows equal the new list's tail, so replacing the list whole matches
    // the insertion at the top; with added = 0 nothing new is announced.
    if (added > 0) {
        beginInsertRows({}, 0, static_cast<int>(added - 1));
        m_rows = std::move(rows);
        endInsertRows();
    }
}
