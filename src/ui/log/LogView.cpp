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
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    // Where the two scroll bars meet the log's own background shows, not the style's corner.
    setCornerWidget(new QWidget(this));
    restyleScrollBars();

    // Connected after the view's own handlers, so the scroll range is the view's latest.
    connect(&model, &LogModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { afterRowsRemoved(first, last); });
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

void LogView::afterRowsRemoved(int first, int last)
{
    if (first != 0 || isFollowing())
        return;
    // The lines on screen moved up by the rows that left: move the view up with them.
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() - (last - first + 1) * m_delegate->rowHeight());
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
    scrollTo(m_model.index(*row), QAbstractItemView::PositionAtCenter);
    QScrollBar* bar = horizontalScrollBar();
    const qreal column = m_delegate->columnWidth();
    const int start = LogLineDelegate::leadingPadding + static_cast<int>(match->start * column);
    const int end = start + static_cast<int>(match->length * column);
    const int width = viewport()->width();
    if (start < bar->value() || end > bar->value() + width)
        bar->setValue(std::max(0, start - width / 3));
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
                       " QScrollBar:horizontal { height: 10px; }"
                       " QScrollBar::handle { background: %1; border-radius: 3px; }"
                       " QScrollBar::handle:vertical { min-height: 24px; }"
                       " QScrollBar::handle:horizontal { min-width: 24px; }"
                       " QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
                       " QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(handle);
    verticalScrollBar()->setStyleSheet(sheet);
    horizontalScrollBar()->setStyleSheet(sheet);
}
