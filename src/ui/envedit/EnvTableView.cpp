/*
 * A list view that draws its rows through EnvRowDelegate and turns pointer and key input into
 * model calls. Each pointer position is resolved by hitAt to a row and a part of that row's
 * layout. Button parts go through RowButtons, whose clicked signal comes back to activate; text
 * parts open an editor; anywhere else the press only makes the row current. The view's height
 * follows its rows up to a cap, and it asks for new geometry whenever rows are inserted, removed,
 * reset or laid out again, or the font changes.
 */
#include "ui/envedit/EnvTableView.h"

#include "ui/components/RowButtons.h"
#include "ui/envedit/EnvRowDelegate.h"
#include "ui/envedit/EnvTableModel.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

namespace {

using RowKind = EnvTableModel::RowKind;

// These are the clickable parts, whose presses go to RowButtons instead of opening an editor.
bool isButton(EnvRowPart part)
{
    switch (part) {
    case EnvRowPart::reveal:
    case EnvRowPart::markDeleted:
    case EnvRowPart::restore:
    case EnvRowPart::removeAddition:
    case EnvRowPart::openInEditor:
        return true;
    default:
        return false;
    }
}

// These are the parts where the pointer shows a text cursor and a press opens the field.
bool isText(EnvRowPart part)
{
    return part == EnvRowPart::valueField || part == EnvRowPart::commentText;
}

} // namespace

EnvTableView::EnvTableView(EnvTableModel& model, QWidget* parent)
    : QListView(parent)
    , m_model(model)
    , m_delegate(new EnvRowDelegate(model, this))
    , m_buttons(new RowButtons(this))
{
    // The delegate and the view share one RowButtons, whose clicked signal is what finally runs
    // activate.
    m_delegate->setRowButtons(m_buttons);
    connect(m_buttons, &RowButtons::clicked, this, [this](const QModelIndex& index, int part) {
        activate(index.row(), static_cast<EnvRowPart>(part));
    });
    setObjectName(QStringLiteral("envTable"));
    setModel(&model);
    setItemDelegate(m_delegate);
    setUniformItemSizes(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    // Only the edit key opens an editor on its own; mouse presses open one explicitly through
    // editAt.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // A fixed vertical policy makes the enclosing layout follow sizeHint, so the table grows with
    // its rows.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The rows lie on the table's glass panel.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    // With per-pixel scrolling, one arrow step moves the view by a field's height.
    verticalScrollBar()->setSingleStep(m_delegate->metrics().fieldHeight);

    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&model, signal, this, &EnvTableView::contentChanged);
    connect(&model, &QAbstractItemModel::modelReset, this, &EnvTableView::contentChanged);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &EnvTableView::contentChanged);
}

QRect EnvTableView::partRect(int row, EnvRowPart part) const
{
    const QRect rowRect = visualRect(m_model.index(row));
    if (!rowRect.isValid())
        return {};
    // The layout is rebuilt from the row's current rect, so part rects follow scrolling.
    return m_delegate->layout(rowRect, row).rect(part);
}

EnvTableView::Hit EnvTableView::hitAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return {};
    return {index, m_delegate->layout(visualRect(index), index.row()).partAt(point)};
}

void EnvTableView::activate(int row, EnvRowPart part)
{
    switch (part) {
    case EnvRowPart::reveal:
        // The reveal button toggles the row; the model ignores the call for rows that are not
        // sensitive.
        m_model.setRevealed(row, !m_model.isRevealed(row));
        return;
    case EnvRowPart::markDeleted:
        m_model.setMarkedDeleted(row, true);
        return;
    case EnvRowPart::restore:
        m_model.setMarkedDeleted(row, false);
        return;
    case EnvRowPart::removeAddition:
        m_model.removeAddition(row);
        return;
    case EnvRowPart::openInEditor:
        Q_EMIT openInEditorRequested();
        return;
    default:
        return;
    }
}

void EnvTableView::hover(const Hit& hit)
{
    m_buttons->hover(hit.index, hit.part);
    viewport()->setCursor(isText(hit.part) ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void EnvTableView::editAt(int row, const QPoint& point)
{
    const QModelIndex index = m_model.index(row);
    setCurrentIndex(index);
    // A row that cannot be edited only becomes current.
    if (!(m_model.flags(index) & Qt::ItemIsEditable))
        return;
    edit(index);
    // The field opens under the pointer; the cursor goes where the click was.
    if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        field && field->parentWidget() == viewport())
        field->setCursorPosition(field->cursorPositionAt(field->mapFrom(viewport(), point)));
}

void EnvTableView::mousePressEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->position().toPoint());
    // Other mouse buttons, and presses outside any row, keep the list's own handling.
    if (event->button() != Qt::LeftButton || !hit.index.isValid()) {
        QListView::mousePressEvent(event);
        return;
    }
    // Taking the focus closes a field open elsewhere, committing what it holds.
    setFocus(Qt::MouseFocusReason);
    // A button is pressed here and clicked on release, through RowButtons.
    if (isButton(hit.part)) {
        m_buttons->press(hit.index, hit.part);
        return;
    }
    if (isText(hit.part)) {
        editAt(hit.index.row(), event->position().toPoint());
        return;
    }
    // Anywhere else in the row, the press only moves the current row and opens no editor.
    setCurrentIndex(hit.index);
}

void EnvTableView::mouseMoveEvent(QMouseEvent* event)
{
    hover(hitAt(event->position().toPoint()));
}

void EnvTableView::mouseReleaseEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->position().toPoint());
    hover(hit);
    // The release goes to RowButtons with the part under the pointer now, which need not be the
    // part that was pressed.
    m_buttons->release(hit.index, hit.part);
}

void EnvTableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A quick second click on a button is another click, not an edit.
    mousePressEvent(event);
}

void EnvTableView::leaveEvent(QEvent* event)
{
    // An empty hit clears the hover look and restores the arrow cursor.
    hover({});
    QListView::leaveEvent(event);
}

void EnvTableView::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().row();
    // Only unmodified keys on a current row are handled here; anything else, such as arrow
    // navigation, goes to the list.
    if (row >= 0 && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_model.flags(currentIndex()) & Qt::ItemIsEditable) {
                edit(currentIndex());
                return;
            }
            break;
        // Delete and Backspace remove a pending addition outright but only toggle an entry's
        // deletion mark, so a second press restores the entry.
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            if (m_model.kind(row) == RowKind::addition) {
                m_model.removeAddition(row);
                return;
            }
            if (m_model.kind(row) == RowKind::entry) {
                m_model.setMarkedDeleted(row, !m_model.isMarkedDeleted(row));
                return;
            }
            break;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

bool EnvTableView::viewportEvent(QEvent* event)
{
    // Tool tips come from the delegate for each part; a tip stays while the pointer is within the
    // part's rect, or within the whole row when the part has no rect.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitAt(help->pos());
        const int row = hit.index.row();
        const QString text = hit.index.isValid() ? m_delegate->toolTip(row, hit.part) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport(),
                               partRect(row, hit.part).isValid() ? partRect(row, hit.part)
                                                                 : visualRect(hit.index));
        // Returning true marks the event as handled, so the list's own item tool tip does not also
        // show.
        return true;
    }
    return QListView::viewportEvent(event);
}

void EnvTableView::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    // A font change alters the metrics the row heights come from, so the delegate measures again
    // and the rows are laid out anew.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        m_delegate->refreshMetrics();
        scheduleDelayedItemsLayout();
        contentChanged();
    }
}

void EnvTableView::contentChanged()
{
    updateGeometry();
}

QSize EnvTableView::sizeHint() const
{
    // As tall as the rows while they are few; counting stops at the limit, whatever the length.
    int height = 0;
    // The loop stops once the cap is reached, so a long document only costs the rows that fit.
    // Example: if the cap were 300 and each row 40 tall, counting would stop after 8 rows at 320,
    // cut down to 300.
    for (int row = 0; row < m_model.rowCount() && height < maximumVisibleHeight; ++row)
        height += m_delegate->rowHeight(row);
    return {QListView::sizeHint().width(), qMin(height, maximumVisibleHeight) + 2 * frameWidth()};
}

QSize EnvTableView::minimumSizeHint() const
{
    // The width leaves room for the key column plus a value, and the height matches sizeHint so
    // the view is never squeezed below its rows.
    return {EnvRowLayout::keyWidth + 180, sizeHint().height()};
}
