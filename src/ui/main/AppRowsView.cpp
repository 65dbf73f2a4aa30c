/*
 * Turns pointer, key, context-menu and drop events on the app list into the view's signals, and
 * leaves the painted row buttons to RowButtons. A left press on any part other than the status dot
 * is kept from the list's selection and drag handling, and it reaches RowButtons only when the
 * part is active. While a press is held, moves update hover but skip the list, and the release
 * goes to RowButtons. RowButtons' clicked signal comes back through buttonClicked as partClicked.
 * Keys act on the current row, and drops from this view become a reorder request with a target
 * row.
 */
#include "ui/main/AppRowsView.h"

#include "ui/components/RowButtons.h"
#include "ui/main/AppListModel.h"
#include "ui/style/Spinner.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

AppRowsView::AppRowsView(AppRowDelegate* delegate, QWidget* parent)
    : QListView(parent)
    , m_delegate(delegate)
    , m_buttons(new RowButtons(this))
    , m_animation(new QTimer(this))
{
    // The view takes ownership of the delegate and lends it the RowButtons, which the delegate
    // reads for the hovered and pressed looks.
    delegate->setParent(this);
    delegate->setRowButtons(m_buttons);
    setItemDelegate(delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Drops are finished in dropEvent, which asks for a reorder through reorderRequested instead
    // of calling QListView's own drop handling.
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    viewport()->setBackgroundRole(QPalette::Window);
    setAutoFillBackground(false);
    m_animation->setInterval(Spinner::frameInterval);
    // Each tick repaints the whole viewport, so every visible spinner advances; the timer runs
    // only between setAnimating(true) and setAnimating(false).
    connect(m_animation, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
    // RowButtons hands the part back as an int, which is cast back to the delegate's Part.
    connect(m_buttons, &RowButtons::clicked, this, [this](const QModelIndex& index, int part) {
        buttonClicked(index, static_cast<AppRowDelegate::Part>(part));
    });
}

void AppRowsView::setAnimating(bool animating)
{
    if (animating)
        m_animation->start();
    else
        m_animation->stop();
}

AppRowsView::Hit AppRowsView::hitAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return {};
    // partAt works out the part from the row's visual rect, which is in viewport coordinates like
    // pos.
    return {index, AppRowDelegate::partAt(visualRect(index), index, pos)};
}

void AppRowsView::mousePressEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->position().toPoint());
    // A row's button acts on its own, without selecting the row or starting a drag.
    if (event->button() == Qt::LeftButton && hit.part != AppRowDelegate::Part::none
        && hit.part != AppRowDelegate::Part::statusDot) {
        // An inactive button still swallows the press, so the row is neither selected nor dragged
        // and nothing shows as pressed.
        if (AppRowDelegate::isActive(hit.index, hit.part))
            m_buttons->press(hit.index, hit.part);
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void AppRowsView::mouseMoveEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->position().toPoint());
    // Hover is updated before the early return, so a held button can still show whether the
    // pointer is over it.
    m_buttons->hover(hit.index, hit.part);
    if (m_buttons->isPressing()) {
        event->accept();
        return;
    }
    QListView::mouseMoveEvent(event);
}

void AppRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release with no held button belongs to the list; otherwise RowButtons gets the part under
    // the pointer at the moment of release.
    if (!m_buttons->isPressing()) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const Hit hit = hitAt(event->position().toPoint());
    m_buttons->release(hit.index, hit.part);
    event->accept();
}

void AppRowsView::buttonClicked(const QModelIndex& index, AppRowDelegate::Part part)
{
    // The app may have changed while the button was held.
    if (!AppRowDelegate::isActive(index, part))
        return;
    // The toggle sends its own rect; openMain and openMenu both send the open button's rect.
    const AppRowDelegate::Layout parts = AppRowDelegate::layout(visualRect(index), index);
    Q_EMIT partClicked(index, part,
                       part == AppRowDelegate::Part::toggle ? parts.toggle : parts.open);
}

void AppRowsView::leaveEvent(QEvent* event)
{
    m_buttons->leave();
    QListView::leaveEvent(event);
}

void AppRowsView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    // Only unmodified Space and Delete are taken here; with any modifier, or with no current row,
    // the key goes to QListView.
    if (current.isValid() && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Space) {
            Q_EMIT toggleRequested(current);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            Q_EMIT deleteRequested(current);
            event->accept();
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void AppRowsView::contextMenuEvent(QContextMenuEvent* event)
{
    QModelIndex index;
    QPoint global = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        index = indexAt(event->pos());
    } else {
        // From the keyboard: the current row, the menu by its name.
        index = currentIndex();
        // Example: for a row at y 120 with height 40, the bottom-left corner is (0, 159), and the
        // menu opens at (18, 159) in global coordinates.
        if (index.isValid())
            global = viewport()->mapToGlobal(visualRect(index).bottomLeft()
                                             + QPoint(AppRowDelegate::contentInset, 0));
    }
    // A click on empty space, or a keyboard request with no current row, opens nothing, but the
    // event is still accepted.
    if (index.isValid())
        Q_EMIT contextMenuRequested(index, global);
    event->accept();
}

void AppRowsView::dropEvent(QDropEvent* event)
{
    const QStringList ids = AppListModel::appIDs(event->mimeData());
    // Drags from other widgets, and data that carries no app IDs, are refused.
    if (event->source() != this || ids.isEmpty()) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex target = indexAt(pos);
    int row = model()->rowCount();
    // Example: for row 3 spanning y 120 to 159 (centre 139), a drop at y 130 targets row 3 and a
    // drop at y 150 targets row 4; a drop below every row targets rowCount().
    if (target.isValid())
        row = pos.y() < visualRect(target).center().y() ? target.row() : target.row() + 1;
    // The registry moves the rows; the model removes none when the drag ends as a move.
    event->acceptProposedAction();
    // The base dropEvent is never called, so the drag is closed here instead: auto-scroll stops,
    // the view leaves its drag state, and a repaint removes the drop indicator.
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    Q_EMIT reorderRequested(ids, row);
}
