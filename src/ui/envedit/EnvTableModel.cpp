/*
 * Maps an EnvEditorModel session onto list rows: the document's lines first, then the pending
 * additions. The model keeps its own snapshot of the session's document, line facts, edits,
 * deletions and additions, and every getter reads that snapshot. Each follow slot compares the
 * snapshot with the session's new state, updates the snapshot between the matching begin and end
 * calls, and announces the rows that changed through announceRows. The follow slots are connected
 * only while a session is set, and they read it directly. The set of revealed secrets is local to
 * this model and is cleared on reset and on every document change.
 */
#include "ui/envedit/EnvTableModel.h"

#include "env/EnvSyntax.h"

#include <algorithm>

namespace {

// Shown in place of a secret wherever the row does not reveal it.
const QString maskedValue = QStringLiteral("••••••••");

// The rows where two sorted maps or sets differ, in ascending order.
template<typename Old, typename New, typename KeyOf, typename Same>
std::vector<int> differingRows(const Old& before, const New& after, KeyOf keyOf, Same same)
{
    // Walks both ordered containers together like a merge: a key found only in before or only in
    // after is a changed row, and a key found in both is one only when same reports a difference.
    // Example: before keys {1,3}, after keys {3,4} with 3 unchanged give rows 1 and 4.
    std::vector<int> rows;
    auto a = before.begin();
    auto b = after.begin();
    while (a != before.end() || b != after.end()) {
        // Taking from before when after is exhausted, or when before's key is smaller, keeps the
        // output ascending.
        if (b == after.end() || (a != before.end() && keyOf(a) < keyOf(b))) {
            rows.push_back(static_cast<int>(keyOf(a)));
            ++a;
        } else if (a == before.end() || keyOf(b) < keyOf(a)) {
            rows.push_back(static_cast<int>(keyOf(b)));
            ++b;
        } else {
            if (!same(a, b))
                rows.push_back(static_cast<int>(keyOf(a)));
            ++a;
            ++b;
        }
    }
    return rows;
}

} // namespace

EnvTableModel::EnvTableModel(QObject* parent)
    : QAbstractListModel(parent)
{}

void EnvTableModel::setSession(EnvEditorModel* session)
{
    // For the same session there is nothing to reset, and the existing connections stay.
    if (session == m_session)
        return;
    // The old connections go before the reset, so the old session cannot signal into the new
    // snapshot.
    for (const auto& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // The whole snapshot is replaced between beginResetModel and endResetModel, so views drop
    // every row and read them again.
    beginResetModel();
    m_session = session;
    // Revealed rows belong to the previous document and are forgotten.
    m_revealed.clear();
    takeSnapshot();
    endResetModel();
    if (!session)
        return;
    m_connections = {
        connect(session, &EnvEditorModel::documentChanged, this, &EnvTableModel::followDocument),
        connect(session, &EnvEditorModel::editsChanged, this, &EnvTableModel::followEdits),
        connect(session, &EnvEditorModel::deletionsChanged, this, &EnvTableModel::followDeletions),
        connect(session, &EnvEditorModel::additionsChanged, this, &EnvTableModel::followAdditions),
        connect(session, &QObject::destroyed, this, [this] { setSession(nullptr); }),
    };
}

void EnvTableModel::takeSnapshot()
{
    // Without a session the snapshot is an empty document with empty containers, so rowCount is
    // zero.
    if (!m_session) {
        m_document = EnvDocument::empty();
        m_edits.clear();
        m_deletions.clear();
        m_additions.clear();
    } else {
        m_document = m_session->document();
        m_edits = m_session->edits();
        m_deletions = m_session->deletions();
        m_additions = m_session->additions();
    }
    // The facts are rebuilt from the document just taken, so the duplicate notes match the rows.
    m_facts = EnvLineFacts(m_document);
}

int EnvTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The list is flat, so a valid parent has no children.
    return lineCount() + static_cast<int>(m_additions.size());
}

const EnvLine* EnvTableModel::line(int row) const
{
    if (row < 0 || row >= lineCount())
        return nullptr;
    return &m_document.lines().at(row).content;
}

const EnvEditorModel::NewVariable* EnvTableModel::addition(int row) const
{
    // Addition rows follow the lines: with 5 lines, row 5 is addition 0 and row 7 is addition 2.
    const int index = row - lineCount();
    if (index < 0 || index >= m_additions.size())
        return nullptr;
    return &m_additions.at(index);
}

EnvTableModel::RowKind EnvTableModel::kind(int row) const
{
    // A row past the document's lines is treated as an addition.
    const EnvLine* content = line(row);
    if (!content)
        return RowKind::addition;
    // The kind follows which alternative the EnvLine variant holds, by its index; any index past 3
    // counts as unparsed.
    switch (content->index()) {
    case 0:
        return RowKind::blank;
    case 1:
        return RowKind::comment;
    case 2:
        return RowKind::entry;
    case 3:
        return RowKind::multiline;
    default:
        return RowKind::unparsed;
    }
}

QString EnvTableModel::key(int row) const
{
    if (const EnvEditorModel::NewVariable* added = addition(row))
        return added->key;
    if (const EnvLine* content = line(row)) {
        if (const auto lineKeyView = lineKey(*content))
            return lineKeyView->toString();
    }
    return {};
}

QString EnvTableModel::value(int row) const
{
    if (const EnvEditorModel::NewVariable* added = addition(row))
        return added->value;
    // A pending edit overrides the document's value; additions returned above, so only line rows
    // reach this lookup.
    if (const auto edit = m_edits.constFind(row); edit != m_edits.cend())
        return *edit;
    const EnvLine* content = line(row);
    if (!content)
        return {};
    if (const auto* entry = std::get_if<EnvEntry>(content))
        return entry->value();
    if (const auto* multiline = std::get_if<EnvMultiline>(content))
        return multiline->value;
    return {};
}

QStringView EnvTableModel::lineText(int row) const
{
    const EnvLine* content = line(row);
    return content ? ::lineText(*content) : QStringView();
}

bool EnvTableModel::isSensitive(int row) const
{
    const EnvLine* content = line(row);
    const auto* entry = content ? std::get_if<EnvEntry>(content) : nullptr;
    return entry && isSensitiveKey(entry->keyView());
}

bool EnvTableModel::isMarkedDeleted(int row) const
{
    // Rows past the lines never report a mark, whatever the set holds.
    return row < lineCount() && m_deletions.contains(row);
}

bool EnvTableModel::hasEdit(int row) const
{
    return row < lineCount() && m_edits.contains(row);
}

std::optional<qsizetype> EnvTableModel::duplicateOfLine(int row) const
{
    return m_facts.duplicateOfLine(row);
}

bool EnvTableModel::isRevealed(int row) const
{
    return m_revealed.contains(row);
}

QString EnvTableModel::displayText(int row) const
{
    switch (kind(row)) {
    case RowKind::blank:
        return {};
    case RowKind::comment:
    case RowKind::unparsed:
        return lineText(row).toString();
    case RowKind::multiline:
        return key(row);
    case RowKind::entry:
        // A secret is masked unless revealed, and a row marked for deletion stays masked even when
        // revealed.
        if (isSensitive(row) && (!isRevealed(row) || isMarkedDeleted(row)))
            return key(row) + u'=' + maskedValue;
        return key(row) + u'=' + value(row);
    case RowKind::addition:
        return key(row) + u'=' + value(row);
    }
    return {};
}

QString EnvTableModel::pendingChangeText(int row) const
{
    if (kind(row) == RowKind::addition)
        return QStringLiteral(", da aggiungere");
    if (isMarkedDeleted(row))
        return QStringLiteral(", da eliminare");
    if (hasEdit(row))
        return QStringLiteral(", modificata");
    return {};
}

QVariant EnvTableModel::data(const QModelIndex& index, int role) const
{
    // Only a valid top-level index gets any data.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row);
    case Qt::AccessibleTextRole:
        // The accessible text appends the pending change in words to the display text, so an
        // edited entry reads as its key and value followed by the edited note.
        return displayText(row) + pendingChangeText(row);
    case Qt::EditRole:
    case valueRole:
        return value(row);
    case kindRole:
        return static_cast<int>(kind(row));
    case keyRole:
        return key(row);
    case sensitiveRole:
        return isSensitive(row);
    case revealedRole:
        return isRevealed(row);
    case markedDeletedRole:
        return isMarkedDeleted(row);
    case editedRole:
        return hasEdit(row);
    case duplicateOfLineRole:
        if (const auto line = duplicateOfLine(row))
            return QVariant::fromValue(*line);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags EnvTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int row = index.row();
    switch (kind(row)) {
    case RowKind::entry:
        // An entry marked for deletion cannot be edited until it is restored.
        if (isMarkedDeleted(row))
            return Qt::ItemIsEnabled;
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    case RowKind::addition:
    case RowKind::comment:
        // A comment opens a read-only field, so that its text can be selected and copied.
        return Qt::ItemIsEnabled | Qt::ItemIsEditable;
    case RowKind::blank:
    case RowKind::multiline:
    case RowKind::unparsed:
        return Qt::ItemIsEnabled;
    }
    return Qt::ItemIsEnabled;
}

bool EnvTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the value roles change anything, and only with a session. The new value goes to the
    // session, and the row repaints only when the session signals the change back through
    // followEdits or followAdditions.
    if (!m_session || !index.isValid() || (role != Qt::EditRole && role != valueRole))
        return false;
    const int row = index.row();
    switch (kind(row)) {
    case RowKind::entry:
        m_session->setValue(value.toString(), row);
        return true;
    case RowKind::addition:
        m_session->setAdditionValue(addition(row)->id, value.toString());
        return true;
    default:
        return false;
    }
}

QHash<int, QByteArray> EnvTableModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(kindRole, "kind");
    names.insert(keyRole, "key");
    names.insert(valueRole, "value");
    names.insert(sensitiveRole, "sensitive");
    names.insert(revealedRole, "revealed");
    names.insert(markedDeletedRole, "markedDeleted");
    names.insert(editedRole, "edited");
    names.insert(duplicateOfLineRole, "duplicateOfLine");
    return names;
}

void EnvTableModel::setRevealed(int row, bool revealed)
{
    // Only sensitive rows can be revealed, and setting a row to its current state emits nothing.
    if (!isSensitive(row) || isRevealed(row) == revealed)
        return;
    if (revealed)
        m_revealed.insert(row);
    else
        m_revealed.erase(row);
    const QModelIndex changed = index(row);
    // The display text changes with the mask, so DisplayRole is announced together with
    // revealedRole.
    Q_EMIT dataChanged(changed, changed, {revealedRole, Qt::DisplayRole});
}

void EnvTableModel::setMarkedDeleted(int row, bool marked)
{
    // Only entries take a deletion mark; the row updates when the session signals back through
    // followDeletions.
    if (!m_session || kind(row) != RowKind::entry)
        return;
    if (marked)
        m_session->markDeleted(row);
    else
        m_session->unmarkDeleted(row);
}

void EnvTableModel::removeAddition(int row)
{
    if (const EnvEditorModel::NewVariable* added = addition(row); added && m_session)
        m_session->removeAddition(added->id);
}

int EnvTableModel::rowOfAddition(const QUuid& id) const
{
    for (qsizetype i = 0; i < m_additions.size(); ++i) {
        if (m_additions.at(i).id == id)
            return lineCount() + static_cast<int>(i);
    }
    return -1;
}

void EnvTableModel::followDocument()
{
    // Shared copies: nothing of either document is copied here.
    const EnvDocument previous = m_document;
    const EnvLineFacts previousFacts = m_facts;
    const auto& before = previous.lines();
    const auto& after = m_session->document().lines();
    // Only the run between the common head and the common tail changed.
    const qsizetype shorter = std::min(before.size(), after.size());
    // head counts the equal leading lines and tail the equal trailing lines within what head left,
    // so the two never overlap. Example: before A B C D and after A X C D give head 1 and tail 2,
    // so row 1 is rewritten in place and the count stays the same.
    qsizetype head = 0;
    while (head < shorter && before.at(head) == after.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head
           && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    const int first = static_cast<int>(head);
    const int removedEnd = static_cast<int>(before.size() - tail);
    const int insertedEnd = static_cast<int>(after.size() - tail);

    // The revealed secrets belong to the rows as they were.
    std::vector<int> changed(m_revealed.begin(), m_revealed.end());
    // Every revealed row is repainted masked, since the set is emptied.
    m_revealed.clear();
    // The document is swapped between the begin and end calls, so views see the old row count
    // before and the new count after.
    const auto takeDocument = [this] {
        m_document = m_session->document();
        m_facts = EnvLineFacts(m_document);
    };
    // Extra lines are inserted at the end of the changed run. Example: before A B C and after A B
    // X Y C give head 2, tail 1, removedEnd 2 and insertedEnd 4, so rows 2 and 3 are inserted and
    // no row is rewritten in place.
    if (insertedEnd > removedEnd) {
        beginInsertRows({}, removedEnd, insertedEnd - 1);
        takeDocument();
        endInsertRows();
    } else if (insertedEnd < removedEnd) {
        beginRemoveRows({}, insertedEnd, removedEnd - 1);
        takeDocument();
        endRemoveRows();
    } else {
        takeDocument();
    }

    // A row's height depends on its kind and on whether it is an ignored duplicate.
    bool heightsChanged = false;
    // Rows rewritten in place are repainted; a row's height changes if its line kind or its
    // duplicate status changes.
    for (int row = first; row < std::min(removedEnd, insertedEnd); ++row) {
        changed.push_back(row);
        heightsChanged = heightsChanged
                         || before.at(row).content.index() != after.at(row).content.index()
                         || previousFacts.duplicateOfLine(row).has_value()
                                != m_facts.duplicateOfLine(row).has_value();
    }
    // A line added, removed or renamed elsewhere can make a line outside that run a duplicate,
    // or move the line its note points to.
    const int shift = insertedEnd - removedEnd;
    // Rows after the run map back to their old number by the shift. Example: two lines inserted at
    // row 3 make row 10 compare with old row 8.
    for (int row = 0; row < lineCount(); ++row) {
        if (row >= first && row < insertedEnd)
            continue;
        const auto was = previousFacts.duplicateOfLine(row >= insertedEnd ? row - shift : row);
        const auto now = m_facts.duplicateOfLine(row);
        if (was == now)
            continue;
        changed.push_back(row);
        heightsChanged = heightsChanged || was.has_value() != now.has_value();
    }
    // Inserted or removed rows lay the view out again anyway.
    if (heightsChanged && shift == 0) {
        Q_EMIT layoutAboutToBeChanged();
        Q_EMIT layoutChanged();
    }
    announceRows(std::move(changed));
}

void EnvTableModel::followEdits()
{
    // Edits are keyed by line in a sorted map, so differingRows can merge them with the old map; a
    // row counts when an edit appears, disappears or changes its text.
    const QMap<qsizetype, QString> next = m_session->edits();
    std::vector<int> rows = differingRows(
        m_edits, next, [](auto it) { return it.key(); },
        [](auto a, auto b) { return a.value() == b.value(); });
    m_edits = next;
    announceRows(std::move(rows));
}

void EnvTableModel::followDeletions()
{
    const std::set<qsizetype> next = m_session->deletions();
    // A deletion has no value, so only a row entering or leaving the set counts.
    std::vector<int> rows = differingRows(
        m_deletions, next, [](auto it) { return *it; }, [](auto, auto) { return true; });
    m_deletions = next;
    announceRows(std::move(rows));
}

void EnvTableModel::followAdditions()
{
    const QList<EnvEditorModel::NewVariable> next = m_session->additions();
    const auto contains = [](const QList<EnvEditorModel::NewVariable>& list, const QUuid& id) {
        return std::ranges::any_of(list, [&](const auto& added) { return added.id == id; });
    };
    // Removals first, from the last row up; the rest keeps its order, so what is left are
    // appended rows and changed values.
    for (qsizetype i = m_additions.size() - 1; i >= 0; --i) {
        if (contains(next, m_additions.at(i).id))
            continue;
        // Removing from the back means no removal shifts the index of an entry still to be
        // checked.
        const int row = lineCount() + static_cast<int>(i);
        beginRemoveRows({}, row, row);
        m_additions.removeAt(i);
        endRemoveRows();
    }
    std::vector<int> changed;
    // What remains of the old list is compared with next by position, and positions past its end
    // are inserted one by one. Example: old [a,b,c] and next [a,c,d]: b is removed, c then stands
    // at index 1 as in next, and d is inserted at index 2.
    for (qsizetype i = 0; i < next.size(); ++i) {
        const int row = lineCount() + static_cast<int>(i);
        if (i < m_additions.size()) {
            if (m_additions.at(i) != next.at(i)) {
                m_additions[i] = next.at(i);
                changed.push_back(row);
            }
            continue;
        }
        beginInsertRows({}, row, row);
        m_additions.append(next.at(i));
        endInsertRows();
    }
    announceRows(std::move(changed));
}

void EnvTableModel::announceRows(std::vector<int> rows)
{
    // Sorting and removing duplicates lets consecutive rows form runs, so [4,2,3,3,7] emits rows 2
    // to 4, then row 7.
    std::ranges::sort(rows);
    const auto [end, _] = std::ranges::unique(rows);
    rows.erase(end, rows.end());
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1)
            ++j;
        // A run starting past the current count is skipped, and a run is cut at the last row,
        // since rows can be gathered before removals shorten the model.
        if (rows[i] < rowCount())
            Q_EMIT dataChanged(index(rows[i]), index(std::min(rows[j], rowCount() - 1)));
        i = j + 1;
    }
}
