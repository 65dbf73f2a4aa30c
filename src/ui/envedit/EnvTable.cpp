/*
 * Builds the table panel: a label for an empty document, the list view over an EnvTableModel, and
 * the row that adds a variable, stacked in a vertical layout over a glass background that the
 * panel paints itself. refresh keeps the label's text and the visibility of the label and the view
 * in step with the model. It runs on row insertion and removal, on model reset, and on each change
 * signal of the current session. A newly added variable is scrolled into view once the model has a
 * row for it.
 */
#include "ui/envedit/EnvTable.h"

#include "env/EnvEditorModel.h"
#include "ui/envedit/EnvTableModel.h"
#include "ui/envedit/EnvTableView.h"
#include "ui/envedit/NewVariableRow.h"
#include "ui/style/Glass.h"
#include "ui/style/TextLook.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

EnvTable::EnvTable(QWidget* parent)
    : QWidget(parent)
    , m_model(new EnvTableModel(this))
    , m_view(new EnvTableView(*m_model, this))
    , m_newVariable(new NewVariableRow(this))
    , m_empty(new QLabel(this))
{
    setObjectName(QStringLiteral("envTablePanel"));
    m_empty->setObjectName(QStringLiteral("emptyDocumentText"));
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(6, 0, 6, 0);
    TextLook{.style = TextStyle::callout, .color = TextShade::secondary}.follow(m_empty);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(4);
    layout->addWidget(m_empty);
    layout->addWidget(m_view);
    layout->addWidget(m_newVariable);

    connect(m_view, &EnvTableView::openInEditorRequested, this, &EnvTable::openInEditorRequested);
    connect(m_newVariable, &NewVariableRow::added, this, &EnvTable::showAddition);
    // Inserted or removed rows can flip the empty state, so both lead to refresh.
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_model, signal, this, &EnvTable::refresh);
    connect(m_model, &QAbstractItemModel::modelReset, this, &EnvTable::refresh);
    // Running once here means that, with no session, the label and the view both start hidden.
    refresh();
}

void EnvTable::setSession(EnvEditorModel* session)
{
    // The previous session's connection is dropped first so that its changed signal no longer
    // refreshes this table.
    disconnect(m_sessionConnection);
    // The model's reset already triggers refresh; the explicit call below also covers a session
    // equal to the current one, for which the model resets nothing.
    m_model->setSession(session);
    m_newVariable->setSession(session);
    if (session)
        m_sessionConnection = connect(session, &EnvEditorModel::changed, this, &EnvTable::refresh);
    refresh();
}

void EnvTable::refresh()
{
    const EnvEditorModel* session = m_model->session();
    const bool noLines = m_model->lineCount() == 0;
    // The label appears only with a session whose document has no lines; it checks lineCount
    // alone, so pending additions do not hide it.
    m_empty->setVisible(session && noLines);
    if (session && noLines)
        m_empty->setText(session->exists()
                             ? QStringLiteral("Il file è vuoto.")
                             : QStringLiteral("Il file non esiste ancora: aggiungi una variabile "
                                              "e salva per crearlo."));
    // The view hides only when there are neither lines nor additions.
    m_view->setVisible(m_model->rowCount() > 0);
}

void EnvTable::showAddition(const QUuid& id)
{
    // rowOfAddition gives -1 when no pending addition carries the id, and then nothing scrolls.
    const int row = m_model->rowOfAddition(id);
    if (row >= 0)
        m_view->scrollTo(m_model->index(row));
}

void EnvTable::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Insetting the shape by half a pixel keeps a one-pixel outline inside the widget's bounds.
    Glass::paint(painter,
                 Glass::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius),
                 palette());
}
