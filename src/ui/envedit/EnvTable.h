#pragma once

#include <QUuid>
#include <QWidget>

class EnvEditorModel;
class EnvTableModel;
class EnvTableView;
class NewVariableRow;
class QLabel;

// The .env table on its glass panel: what an empty document says, the rows of the lines and the
// pending additions, and the row that adds a new variable.
class EnvTable : public QWidget
{
    Q_OBJECT

public:
    static constexpr int padding = 10;
    static constexpr qreal cornerRadius = 12;

    explicit EnvTable(QWidget* parent = nullptr);

    // The session whose lines to show; the rows are built afresh.
    void setSession(EnvEditorModel* session);

    [[nodiscard]] EnvTableModel& model() const { return *m_model; }
    [[nodiscard]] EnvTableView& view() const { return *m_view; }
    [[nodiscard]] NewVariableRow& newVariableRow() const { return *m_newVariable; }
    [[nodiscard]] QLabel& emptyText() const { return *m_empty; }

Q_SIGNALS:
    void openInEditorRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void showAddition(const QUuid& id);

    EnvTableModel* m_model;
    EnvTableView* m_view;
    NewVariableRow* m_newVariable;
    QLabel* m_empty;
    QMetaObject::Connection m_sessionConnection;
};
