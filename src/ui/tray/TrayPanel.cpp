/*
 * Builds the tray's panel: a header with a count, the scrolling rows or an empty text, then the
 * stop-all, open and quit buttons. TrayPanelRows reports rebuilt rows and height changes. Each
 * report redoes the focus chain and place(), which fits the rows' height to the screen and sets
 * the panel beside the anchor. popUpBeside sets that anchor, so the panel is only positioned once
 * it has been called. Any close destroys the panel.
 */
#include "ui/tray/TrayPanel.h"

#include "core/AppStore.h"
#include "core/ProcessManager.h"
#include "core/WindowRouter.h"
#include "ui/components/StyledButton.h"
#include "ui/main/StopAll.h"
#include "ui/style/Palette.h"
#include "ui/style/TextLook.h"
#include "ui/tray/TrayAccessibility.h"
#include "ui/tray/TrayPanelRow.h"
#include "ui/tray/TrayPanelRows.h"

#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The rule is made without a parent; adding it to the panel's layout gives it one.
QFrame* separator()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

} // namespace

// The child widgets are made without parents here; adding them to the column installed on the
// panel reparents them.
TrayPanel::TrayPanel(const UIContext& context, std::shared_ptr<Prompter> prompter, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_context(context)
    , m_prompter(std::move(prompter))
    , m_title(new QLabel(QStringLiteral("Orvane Deploy")))
    , m_count(new QLabel)
    , m_rows(new TrayPanelRows(context))
    , m_empty(new QLabel(
          QStringLiteral("Nessun applicativo. Aggiungine uno dalla finestra principale.")))
    , m_stopAll(new StyledButton(ButtonStyle::glassTinted(PaletteRole::stop, ControlSize::small)))
    , m_openMain(new StyledButton(ButtonStyle::glassTinted(std::nullopt, ControlSize::small)))
    , m_quit(new QToolButton)
{
    TrayAccessibility::install();
    setObjectName(QStringLiteral("trayPanel"));
    setWindowTitle(QStringLiteral("Orvane Deploy"));
    // Every close() destroys the panel, so anyone holding it must go through a guard such as
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(panelWidth);
    m_title->setObjectName(QStringLiteral("trayPanelTitle"));
    m_count->setObjectName(QStringLiteral("trayPanelCount"));
    m_empty->setObjectName(QStringLiteral("trayPanelEmpty"));
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(0, 6, 0, 6);
    m_stopAll->setObjectName(QStringLiteral("trayStopAllButton"));
    m_stopAll->setText(QStringLiteral("Ferma tutto"));
    m_stopAll->setSymbol(Symbol::stopCircle);
    m_openMain->setObjectName(QStringLiteral("trayOpenMainButton"));
    m_openMain->setText(QStringLiteral("Apri Orvane Deploy"));
    m_quit->setObjectName(QStringLiteral("trayQuitButton"));
    m_quit->setText(QStringLiteral("Esci da Orvane Deploy"));
    m_quit->setAutoRaise(true);

    auto* header = new QHBoxLayout;
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_count);
    // The three footer buttons do not fit the width side by side in the desktop's fonts: the
    // quit goes on a line of its own, at the trailing edge.
    auto* footer = new QHBoxLayout;
    footer->setSpacing(8);
    footer->addWidget(m_stopAll);
    footer->addWidget(m_openMain);
    footer->addStretch(1);
    auto* quitRow = new QHBoxLayout;
    quitRow->addStretch(1);
    quitRow->addWidget(m_quit);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(8);
    column->addLayout(header);
    column->addWidget(separator());
    column->addWidget(m_rows);
    column->addWidget(m_empty);
    column->addWidget(separator());
    column->addLayout(footer);
    // The rows and the empty text sit in the same slot, and rowsChanged keeps exactly one of them
    // visible.
    column->addLayout(quitRow);

    connect(m_stopAll, &StyledButton::clicked, this,
            [this] { static_cast<void>(StopAll::run(&m_context.processManager, m_prompter)); });
    connect(m_openMain, &StyledButton::clicked, this, [this] {
        m_context.router.show(std::nullopt);
        close();
    });
    // close() only schedules the deletion, so this object still exists when the signal is emitted.
    connect(m_quit, &QToolButton::clicked, this, [this] {
        close();
        Q_EMIT quitRequested();
    });
    connect(m_rows, &TrayPanelRows::rowsChanged, this, &TrayPanel::rowsChanged);
    // A row gaining or losing its open button changes the height, so the panel is fitted and
    // placed again.
    connect(m_rows, &TrayPanelRows::contentHeightChanged, this, &TrayPanel::place);
    connect(m_rows, &TrayPanelRows::shownInMainWindow, this, &QWidget::close);
    connect(&context.processManager, &ProcessManager::activeCountChanged, this,
            &TrayPanel::refreshCount);
    TextLook{.style = TextStyle::headline}.follow(m_title);
    TextLook{.style = TextStyle::caption, .color = TextShade::secondary}.follow(m_count);
    TextLook{.style = TextStyle::callout, .color = TextShade::secondary}.follow(m_empty);
    TextLook{.style = TextStyle::callout}.follow(m_quit);
    // This sets the starting state the signals would otherwise only bring later.
    rowsChanged();
    refreshCount(context.processManager.activeCount());
}

QString TrayPanel::accessibleLabel(int activeCount)
{
    // Zero gives the bare name, and 2 gives the name followed by ", 2 app attive".
    if (activeCount == 0)
        return QStringLiteral("Orvane Deploy");
    return QStringLiteral("Orvane Deploy, ") + QString::number(activeCount)
           + QStringLiteral(" app attive");
}

bool TrayPanel::event(QEvent* event)
{
    // As a popup would: another window took the focus (a menu of the panel's own does not).
    if (event->type() == QEvent::WindowDeactivate && isVisible())
        close();
    return QWidget::event(event);
}

void TrayPanel::showEvent(QShowEvent* event)
{
    // The panel may be the first view of the registry; a failure shows as the empty text (the
    // main window reports it).
    if (!m_context.store.hasLoaded())
        static_cast<void>(m_context.store.load());
    QWidget::showEvent(event);
}

void TrayPanel::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the panel and is not passed on to the base class.
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

// This runs after every rebuild: the new rows need a focus chain, and their height changes the
// panel's size and position.
void TrayPanel::rowsChanged()
{
    const bool empty = m_rows->rows().isEmpty();
    m_rows->setVisible(!empty);
    m_empty->setVisible(empty);
    chainFocus();
    place();
}

void TrayPanel::chainFocus()
{
    // Top to bottom, whenever the rows were made: new rows would otherwise come after the footer.
    QList<QWidget*> order;
    for (const TrayPanelRow* row : m_rows->rows())
        order.append(row->controls());
    order.append({m_stopAll, m_openMain, m_quit});
    // Each neighbouring pair is chained. With 2 rows the list holds 6 row controls plus 3 buttons,
    // which gives 8 setTabOrder calls.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

void TrayPanel::refreshCount(int activeCount)
{
    m_count->setText(QString::number(activeCount) + QStringLiteral(" attive"));
    // The count is hidden at zero, and stop-all is disabled then.
    m_count->setVisible(activeCount > 0);
    m_stopAll->setEnabled(activeCount > 0);
    setAccessibleName(accessibleLabel(activeCount));
}

void TrayPanel::popUpBeside(const QRect& iconGeometry)
{
    // An invalid rectangle becomes a 1×1 rectangle at the cursor, so the panel opens beside the
    // pointer.
    m_anchor = iconGeometry.isValid() ? iconGeometry : QRect(QCursor::pos(), QSize(1, 1));
    // The panel is placed before show(), so it first appears at its final spot.
    place();
    show();
    raise();
    activateWindow();
}

// The screen is taken from the anchor's centre, falling back to the primary screen. With no screen
// at all, the area is the panel's own size at the anchor. For example, an icon at y 0..23 on a
// 1080-high screen has centre 11, below the screen's middle of 540, so the top is 23+4 = 27. An x
// of 1730 on a 1920-wide screen is clamped to 1920−340 = 1580, since right()+1 is the first pixel
// past the area.
void TrayPanel::place()
{
    QScreen* screen = QGuiApplication::screenAt(m_anchor.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available =
        screen ? screen->availableGeometry() : QRect(m_anchor.topLeft(), sizeHint());
    fitHeight(available.height() - 2 * screenMargin);
    adjustSize();
    // Not yet popped up: only the size is known.
    if (!m_anchor.isValid())
        return;
    const bool below = m_anchor.center().y() < available.center().y();
    QPoint topLeft(m_anchor.center().x() - width() / 2,
                   below ? m_anchor.bottom() + 4 : m_anchor.top() - 4 - height());
    topLeft.setX(qBound(available.left(), topLeft.x(), available.right() + 1 - width()));
    topLeft.setY(qBound(available.top(), topLeft.y(), available.bottom() + 1 - height()));
    move(topLeft);
}

void TrayPanel::fitHeight(int limit)
{
    // With no rows they are hidden, so there is nothing to fit.
    if (m_rows->rows().isEmpty())
        return;
    // Measured with every row shown: what the header, footer and padding take besides.
    const int content = m_rows->contentHeight();
    // The full height is set first, so sizeHint measures the panel unscrolled and the difference
    // is what the rest takes.
    m_rows->setFixedHeight(content);
    const int others = sizeHint().height() - content;
    // At least one row, however small the screen.
    m_rows->setFixedHeight(std::min(content, std::max(limit - others, m_rows->rowHeight())));
}

// A frameless window draws its own background. The border is the text colour at 15%, and it is
// inset by one pixel so its pen stays inside the widget.
void TrayPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(Palette::withAlpha(palette().color(QPalette::WindowText), 0.15));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
