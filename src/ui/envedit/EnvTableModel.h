#pragma once

#include "env/EnvDocument.h"
#include "env/EnvEditorModel.h"
#include "ui/envedit/EnvLineFacts.h"

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <QPointer>

#include <optional>
#include <set>
#include <vector>

// The rows of the .env table over one editing session: one row per logical line of its document,
// in document order, then one per pending addition. It reads the session's state through shared
// copies (no line is copied) and turns each change of the session into the row signals it
// amounts to: a save or a reload that changes one line changes one row, an edit repaints its
// own row, an addition inserts one row. Whether a sensitive value is shown is the row's own
// state, kept here and forgotten whenever the document changes. Main thread only.
class EnvTableModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class RowKind
    {
        blank,
        comment,
        entry,
        multiline,
        unparsed,
        addition
    };

    enum Role
    {
        // RowKind as an int.
        kindRole = Qt::UserRole + 1,
        keyRole,
        // The value the row shows: the pending edit, else the document's value; for an
        // addition, its value.
        valueRole,
        sensitiveRole,
        revealedRole,
        markedDeletedRole,
        editedRole,
        // The physical line of the first definition, for an ignored duplicate.
        duplicateOfLineRole
    };

    explicit EnvTableModel(QObject* parent = nullptr);

    // The session whose rows to show, or none; the model follows it until told otherwise.
    void setSession(EnvEditorModel* session);
    [[nodiscard]] EnvEditorModel* session() const { return m_session; }

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The value of an entry or an addition, set in the session (valueRole or Qt::EditRole).
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    // The rows as the delegate reads them, without going through variants.
    [[nodiscard]] int lineCount() const { return static_cast<int>(m_document.lines().size()); }
    [[nodiscard]] RowKind kind(int row) const;
    // The key of an entry, a multiline value or an addition.
    [[nodiscard]] QString key(int row) const;
    [[nodiscard]] QString value(int row) const;
    // The text of a comment or an unparsed line as it stands in the file.
    [[nodiscard]] QStringView lineText(int row) const;
    // An entry whose key names a secret.
    [[nodiscard]] bool isSensitive(int row) const;
    [[nodiscard]] bool isMarkedDeleted(int row) const;
    [[nodiscard]] bool hasEdit(int row) const;
    [[nodiscard]] std::optional<qsizetype> duplicateOfLine(int row) const;
    [[nodiscard]] bool isRevealed(int row) const;

    // The row's show/hide toggle.
    void setRevealed(int row, bool revealed);
    // Marks the entry of the row for deletion, or takes the mark away.
    void setMarkedDeleted(int row, bool marked);
    void removeAddition(int row);
    // The row of the pending addition with this id, or -1.
    [[nodiscard]] int rowOfAddition(const QUuid& id) const;

private:
    [[nodiscard]] const EnvLine* line(int row) const;
    [[nodiscard]] const EnvEditorModel::NewVariable* addition(int row) const;
    [[nodiscard]] QString displayText(int row) const;
    // What the row shows by its outline, its strike-through or its place after the file's lines,
    // in words for a screen reader: ", modificata", ", da eliminare", ", da aggiungere" or "".
    [[nodiscard]] QString pendingChangeText(int row) const;

    void takeSnapshot();
    void followDocument();
    void followEdits();
    void followDeletions();
    void followAdditions();
    // dataChanged for each run of consecutive rows.
    void announceRows(std::vector<int> rows);

    QPointer<EnvEditorModel> m_session;
    QList<QMetaObject::Connection> m_connections;
    // The session's state as the rows last announced it.
    EnvDocument m_document;
    EnvLineFacts m_facts;
    QMap<qsizetype, QString> m_edits;
    std::set<qsizetype> m_deletions;
    QList<EnvEditorModel::NewVariable> m_additions;
    // Line indexes of sensitive rows shown in clear.
    std::set<qsizetype> m_revealed;
};
