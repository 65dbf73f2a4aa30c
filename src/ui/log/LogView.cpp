#include "ui/log/LogView.h"

#include "ui/log/LogLineDelegate.h"
#include "ui/log/LogModel.h"
#include "ui/log/LogSearch.h"
#include "ui/style/Palette.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>

LogView::LogView(LogModel& model, LogSearch& search, QWidget* parent)
    : QListView(parent)
    , m_model(model)
    , m_search(search)
    , m_delegate(new LogLineDelegate(model, this))
{
    setObjectName(QStringLiteral("logView"));
    // Until the view is first shown nobody sees the rows: the log is only noted meanwhile.
    model.setLive(false);
    setAccessibleName(QStringLiteral("Log"));
    m_delegate->setSearch(&search);
    m_delegate->setFont(font());
    setItemDelegate(m_delegate);
    setModel(&model);
    // Rows are as tall as their wrapped lines. The view asks every row's height on each layout,
    // which the delegate answers from what it measured when the line arrived.
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideNone);
    setFrameShape(QFrame::NoFrame);
    restyleScrollBars();

    // Measured while they are still rows: once they left, the view moves up by their height.
    connect(&model, &LogModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                m_removedHeight = 0;
                for (int row = first; row <= last; ++row)
                    m_removedHeight += m_delegate->rowHeight(row);
            });
    // Connected after the view's own handlers, so the scroll range is the view's latest.
    connect(&model, &LogModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int) { afterRowsRemoved(first); });
    connect(&model, &LogModel::rowsInserted, this, &LogView::afterRowsInserted);
    connect(&model, &LogModel::modelReset, this, &LogView::afterRowsInserted);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
        const QScrollBar* bar = verticalScrollBar();
        if (action != QAbstractSlider::SliderNoAction && bar->sliderPosition() < bar->maximum())
            Q_EMIT scrolledAwayByUser();
    });

    m_copyAction = new QAction(QStringLiteral("Copia"), this);
    m_copyAction->setObjectName(QStringLiteral("logCopyAction"));
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_copyAction->setEnabled(false);
    connect(m_copyAction, &QAction::triggered, this, &LogView::copySelection);
    addAction(m_copyAction);
    m_selectAllAction = new QAction(QStringLiteral("Seleziona tutto"), this);
    m_selectAllAction->setObjectName(QStringLiteral("logSelectAllAction"));
    m_selectAllAction->setShortcut(QKeySequence::SelectAll);
    m_selectAllAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_selectAllAction, &QAction::triggered, this, &QAbstractItemView::selectAll);
    addAction(m_selectAllAction);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_copyAction->setEnabled(selectionModel()->hasSelection()); });
}

void LogView::setFollowsOutput(bool follows)
{
    if (follows == m_follows)
        return;
    m_follows = follows;
    if (isFollowing())
        scrollToBottom();
}

void LogView::setFollowPaused(bool paused)
{
    if (paused == m_followPaused)
        return;
    m_followPaused = paused;
    if (isFollowing())
        scrollToBottom();
}

void LogView::afterRowsInserted()
{
    if (isFollowing())
        scrollToBottom();
}

void LogView::afterRowsRemoved(int first)
{
    if (first != 0 || isFollowing())
        return;
    // The lines on screen moved up by the rows that left: move the view up with them.
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() - m_removedHeight);
}

void LogView::rewrap()
{
    // The lines wrap within the width the view has beside its scroll bar, whether the bar shows or
    // not: a bar coming and going must not wrap them again, which could make it come and go.
    const int width = contentsRect().width() - verticalScrollBar()->sizeHint().width()
                      - 2 * LogLineDelegate::leadingPadding;
    if (width == m_delegate->textWidth())
        return;
    // The line at the top stays at the top, however its height and those above it change.
    const QModelIndex top = indexAt(QPoint(0, 0));
    const int into = top.isValid() ? -visualRect(top).top() : 0;
    m_delegate->setTextWidth(std::max(width, 0));
    scheduleDelayedItemsLayout();
    executeDelayedItemsLayout();
    if (isFollowing()) {
        scrollToBottom();
    } else if (top.isValid()) {
        QScrollBar* bar = verticalScrollBar();
        const int reach = std::min(into, m_delegate->rowHeight(top.row()) - 1);
        bar->setValue(bar->value() + visualRect(top).top() + reach);
    }
}

QString LogView::selectedText() const
{
    QModelIndexList rows = selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    lines.reserve(rows.size());
    for (const QModelIndex& index : rows)
        lines.append(m_model.plainText(index.row()));
    return lines.join(QLatin1Char('\n'));
}

void LogView::copySelection() const
{
    if (!selectionModel()->hasSelection())
        return;
    QApplication::clipboard()->setText(selectedText());
}

void LogView::showCurrentMatch()
{
    const std::optional<LogSearch::Match> match = m_search.current();
    if (!match)
        return;
    const std::optional<int> row = m_model.row(match->lineID);
    if (!row)
        return;
    // The visual line the match starts on, in the middle of the view.
    const int lineTop = visualRect(m_model.index(*row)).top()
                        + m_delegate->visualLineOf(*row, match->start) * m_delegate->lineHeight();
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + lineTop - (viewport()->height() - m_delegate->lineHeight()) / 2);
    viewport()->update();
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    const bool backwards = event->key() == Qt::Key_Up || event->key() == Qt::Key_PageUp
                           || event->key() == Qt::Key_Home;
    if (backwards && isFollowing())
        Q_EMIT scrolledAwayByUser();
    QListView::keyPressEvent(event);
}

void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("logContextMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(m_copyAction);
    menu->addAction(m_selectAllAction);
    menu->popup(event->globalPos());
    event->accept();
}

void LogView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    rewrap();
}

void LogView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    m_model.setLive(true);
    if (isFollowing())
        scrollToBottom();
}

void LogView::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    m_model.setLive(false);
}

void LogView::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_delegate->setFont(font());
        scheduleDelayedItemsLayout();
    } else if (event->type() == QEvent::PaletteChange) {
        restyleScrollBars();
    }
}

void LogView::restyleScrollBars()
{
    // Slim handles on a clear track, as the log's rounded area would look boxed in otherwise.
    const QString handle =
        Palette::withAlpha(palette().color(QPalette::WindowText), 0.35).name(QColor::HexArgb);
    const QString sheet =
        QStringLiteral("QScrollBar { background: transparent; margin: 2px; }"
                       " QScrollBar:vertical { width: 10px; }"
                       " QScrollBar::handle { background: %1; border-radius: 3px; }"
                       " QScrollBar::handle:vertical { min-height: 24px; }"
                       " QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                       " QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(handle);
    verticalScrollBar()->setStyleSheet(sheet);
}
