#include "ui/main/AppRowsView.h"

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
    , m_animation(new QTimer(this))
{
    delegate->setParent(this);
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
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    viewport()->setBackgroundRole(QPalette::Window);
    setAutoFillBackground(false);
    m_animation->setInterval(Spinner::frameInterval);
    connect(m_animation, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

void AppRowsView::setAnimating(bool animating)
{
    if (animating)
        m_animation->start();
    else
        m_animation->stop();
}

void AppRowsView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() == Qt::LeftButton && index.isValid()) {
        const AppRowDelegate::Part part = AppRowDelegate::partAt(visualRect(index), index, pos);
        // A row's button acts on its own, without selecting the row or starting a drag.
        if (part != AppRowDelegate::Part::none && part != AppRowDelegate::Part::statusDot) {
            if (AppRowDelegate::isActive(index, part)) {
                m_pressedIndex = index;
                m_pressedPart = part;
                m_delegate->setPressed(index, part);
                viewport()->update(visualRect(index));
            }
            event->accept();
            return;
        }
    }
    QListView::mousePressEvent(event);
}

void AppRowsView::mouseMoveEvent(QMouseEvent* event)
{
    hover(event->position().toPoint());
    if (m_pressedIndex.isValid()) {
        event->accept();
        return;
    }
    QListView::mouseMoveEvent(event);
}

void AppRowsView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressedIndex.isValid()) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    const QModelIndex index = m_pressedIndex;
    const AppRowDelegate::Part part = m_pressedPart;
    m_pressedIndex = QPersistentModelIndex();
    m_pressedPart = AppRowDelegate::Part::none;
    m_delegate->setPressed({}, AppRowDelegate::Part::none);
    viewport()->update(visualRect(index));
    const QPoint pos = event->position().toPoint();
    const QRect row = visualRect(index);
    if (indexAt(pos) == index && AppRowDelegate::partAt(row, index, pos) == part
        && AppRowDelegate::isActive(index, part)) {
        const AppRowDelegate::Layout parts = AppRowDelegate::layout(row, index);
        Q_EMIT partClicked(index, part,
                           part == AppRowDelegate::Part::toggle ? parts.toggle : parts.open);
    }
    event->accept();
}

void AppRowsView::leaveEvent(QEvent* event)
{
    m_delegate->setHovered({}, AppRowDelegate::Part::none);
    viewport()->update();
    QListView::leaveEvent(event);
}

void AppRowsView::hover(const QPoint& pos)
{
    const QModelIndex index = indexAt(pos);
    const AppRowDelegate::Part part = index.isValid()
                                          ? AppRowDelegate::partAt(visualRect(index), index, pos)
                                          : AppRowDelegate::Part::none;
    m_delegate->setHovered(index, part);
    viewport()->update();
}

void AppRowsView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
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
        if (index.isValid())
            global = viewport()->mapToGlobal(visualRect(index).bottomLeft()
                                             + QPoint(AppRowDelegate::contentInset, 0));
    }
    if (index.isValid())
        Q_EMIT contextMenuRequested(index, global);
    event->accept();
}

void AppRowsView::dropEvent(QDropEvent* event)
{
    const QStringList ids = AppListModel::appIDs(event->mimeData());
    if (event->source() != this || ids.isEmpty()) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QModelIndex target = indexAt(pos);
    int row = model()->rowCount();
    if (target.isValid())
        row = pos.y() < visualRect(target).center().y() ? target.row() : target.row() + 1;
    // The registry moves the rows; the model removes none when the drag ends as a move.
    event->acceptProposedAction();
    stopAutoScroll();
    setState(QAbstractItemView::NoState);
    viewport()->update();
    Q_EMIT reorderRequested(ids, row);
}
