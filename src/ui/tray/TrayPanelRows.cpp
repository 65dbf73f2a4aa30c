#include "ui/tray/TrayPanelRows.h"

#include "core/AppStore.h"
#include "ui/tray/TrayPanelRow.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int scrollBarGap = 6;

} // namespace

TrayPanelRows::TrayPanelRows(const UIContext& context, QWidget* parent)
    : QScrollArea(parent)
    , m_context(context)
    , m_holder(new QWidget)
    , m_column(new QVBoxLayout(m_holder))
{
    setObjectName(QStringLiteral("trayPanelRows"));
    setAccessibleName(QStringLiteral("Applicativi"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(2);
    m_column->addStretch(1);
    setWidget(m_holder);
    m_holder->installEventFilter(this);
    // The panel's own background shows through.
    m_holder->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    // The rows' buttons keep clear of the scroll bar while there is one.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        m_column->setContentsMargins(0, 0, maximum > 0 ? scrollBarGap : 0, 0);
    });
    connect(&context.store, &AppStore::appsChanged, this, &TrayPanelRows::rebuild);
    rebuild();
}

int TrayPanelRows::contentHeight() const
{
    return m_holder->sizeHint().height();
}

int TrayPanelRows::rowHeight() const
{
    return m_rows.isEmpty() ? 0 : m_rows.first()->sizeHint().height();
}

bool TrayPanelRows::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_holder && event->type() == QEvent::LayoutRequest) {
        const int height = contentHeight();
        if (height != m_contentHeight) {
            m_contentHeight = height;
            Q_EMIT contentHeightChanged();
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void TrayPanelRows::rebuild()
{
    // Later: a row may be what changed the apps, from inside its own click.
    for (TrayPanelRow* row : std::as_const(m_rows)) {
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
    m_rows.clear();
    const QList<AppEntry> apps = m_context.store.apps();
    for (const AppEntry& entry : apps) {
        auto* row = new TrayPanelRow(m_context, entry, m_holder);
        connect(row, &TrayPanelRow::shownInMainWindow, this, &TrayPanelRows::shownInMainWindow);
        // Above the stretch that keeps the rows at the top.
        m_column->insertWidget(static_cast<int>(m_rows.size()), row);
        // At once, not when the layout gets round to it: the panel measures the rows right away.
        row->show();
        m_rows.append(row);
    }
    Q_EMIT rowsChanged();
}
