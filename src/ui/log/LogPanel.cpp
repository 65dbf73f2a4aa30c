/*
 * Builds the log pane around one LogModel that a LogSearch, a LogView and a LogSearchBar all
 * share: the model follows the process, the search follows the model, and the view draws both. The
 * panel keeps little state of its own. It wires signals so that the follow switch and the view's
 * following stay in step, search changes repaint the view, and a shown match pauses following. Its
 * event filter paints the area behind the view and lays the empty-log hint over it.
 */
#include "ui/log/LogPanel.h"

#include "core/AppProcess.h"
#include "ui/components/SectionLabel.h"
#include "ui/components/StyledButton.h"
#include "ui/components/SwitchCheckBox.h"
#include "ui/log/LogLineDelegate.h"
#include "ui/log/LogModel.h"
#include "ui/log/LogSearch.h"
#include "ui/log/LogSearchBar.h"
#include "ui/log/LogView.h"
#include "ui/style/Glass.h"
#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/TextLook.h"
#include "ui/style/ThemeFollower.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The area's fill: a faint grey laid over the window colour. It is opaque, so that lines arriving
// many times a second repaint only the log, never the backdrop's gradients behind it.
QColor areaFill(const QPalette& palette)
{
    const QColor grey(116, 116, 128);
    const QColor window = palette.color(QPalette::Window);
    const qreal alpha = Palette::isDark(palette) ? 0.09 : 0.04;
    // Blended per channel as grey * alpha + window * (1 - alpha). In a dark theme alpha is 0.09,
    // so a window red of 0 becomes about 0.04.
    const auto mix = [&](qreal a, qreal b) {
        return static_cast<float>(a * alpha + b * (1 - alpha));
    };
    return QColor::fromRgbF(mix(grey.redF(), window.redF()), mix(grey.greenF(), window.greenF()),
                            mix(grey.blueF(), window.blueF()));
}

} // namespace

// Members are initialised in their declaration order in LogPanel.h, which puts m_model before
// m_search and m_view. Both of those take *m_model, so that order must hold.
LogPanel::LogPanel(QWidget* parent)
    : QWidget(parent)
    , m_model(new LogModel(this))
    , m_search(new LogSearch(*m_model, this))
    , m_area(new QWidget(this))
    , m_view(new LogView(*m_model, *m_search, m_area))
    , m_searchBar(new LogSearchBar(*m_search, this))
    , m_empty(new QLabel(QStringLiteral("Nessun output. Avvia l'applicativo per vedere il log."),
                         m_area))
    , m_follow(new SwitchCheckBox(QStringLiteral("Segui"), SwitchCheckBox::Form::compact, this))
    , m_find(new QToolButton(this))
    , m_clear(new StyledButton(ButtonStyle::glassTinted(std::nullopt, ControlSize::small), this))
    , m_findAction(new QAction(QStringLiteral("Cerca nel log"), this))
{
    setObjectName(QStringLiteral("logPanel"));
    m_area->setObjectName(QStringLiteral("logArea"));
    m_area->setFixedHeight(areaHeight);
    // The area has no painting of its own; its rounded fill is drawn in eventFilter.
    m_area->installEventFilter(this);
    auto* areaLayout = new QVBoxLayout(m_area);
    // Inset so that the view's square corners stay inside the area's rounded ones.
    areaLayout->setContentsMargins(4, 6, 4, 6);
    areaLayout->addWidget(m_view);
    // The view and its viewport fill themselves from their palette, which restyleLog sets to the
    // area's fill.
    m_view->setAutoFillBackground(true);
    m_view->viewport()->setAutoFillBackground(true);
    m_empty->setObjectName(QStringLiteral("logEmptyText"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    // The hint lies over the view instead of sitting in the layout, and lets clicks through to it.
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_follow->setObjectName(QStringLiteral("logFollowSwitch"));
    m_follow->setChecked(true);
    m_follow->setToolTip(QStringLiteral("Mostra sempre le ultime righe"));
    m_find->setObjectName(QStringLiteral("logFindButton"));
    m_find->setAutoRaise(true);
    m_find->setDefaultAction(m_findAction);
    m_find->setAccessibleName(m_findAction->text());
    m_findAction->setObjectName(QStringLiteral("logFindAction"));
    m_findAction->setIcon(Icons::icon(Symbol::search));
    m_findAction->setShortcut(QKeySequence::Find);
    // From anywhere in the window, but only while the log is on screen: a window-wide shortcut of
    // a hidden widget is off, so the .env editor in the log's place never opens a hidden search.
    m_findAction->setShortcutContext(Qt::WindowShortcut);
    m_findAction->setToolTip(
        QStringLiteral("Cerca nel log (%1)")
            .arg(QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText)));
    addAction(m_findAction);
    m_clear->setObjectName(QStringLiteral("logClearButton"));
    m_clear->setText(QStringLiteral("Svuota"));
    m_clear->setSymbol(Symbol::trash);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    // Stretch 1 on the label pushes the buttons to the right edge.
    header->addWidget(new SectionLabel(QStringLiteral("Log"), Symbol::log, this), 1);
    header->addWidget(m_find);
    header->addWidget(m_follow);
    header->addWidget(m_clear);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addLayout(header);
    layout->addWidget(m_searchBar);
    layout->addWidget(m_area);

    // Scrolling away by hand turns the switch off, and the switch's toggled signal then tells the
    // view.
    connect(m_follow, &QCheckBox::toggled, m_view, &LogView::setFollowsOutput);
    connect(m_view, &LogView::scrolledAwayByUser, this, [this] { m_follow->setChecked(false); });
    // The panel never empties the log itself; it only passes the request on.
    connect(m_clear, &QAbstractButton::clicked, this, &LogPanel::clearRequested);
    connect(m_findAction, &QAction::triggered, m_searchBar, &LogSearchBar::open);
    // Following is checked again before the view moves to the match, so that new lines don't
    // scroll the match away.
    connect(m_searchBar, &LogSearchBar::currentMatchRequested, this, [this] {
        refreshFollowing();
        m_view->showCurrentMatch();
    });
    // With the bar hidden following can resume, and focus goes back to the lines.
    connect(m_searchBar, &LogSearchBar::closed, this, [this] {
        refreshFollowing();
        m_view->setFocus(Qt::OtherFocusReason);
    });
    // Any change of the matches or of the current one repaints the highlights.
    connect(m_search, &LogSearch::changed, m_view->viewport(), qOverload<>(&QWidget::update));
    connect(m_search, &LogSearch::currentChanged, this, &LogPanel::refreshFollowing);
    // The model resets when the process changes; the linesChanged connection in setProcess covers
    // every other change.
    connect(m_model, &LogModel::modelReset, this, &LogPanel::refreshEmptyState);

    setTabOrder(m_find, m_follow);
    setTabOrder(m_follow, m_clear);
    setTabOrder(m_clear, m_searchBar);
    setTabOrder(m_searchBar, m_view);
    TextLook{.style = TextStyle::callout, .monospaced = true}.follow(m_view);
    TextLook{.color = TextShade::secondary}.follow(m_empty);
    TextLook{.style = TextStyle::callout}.follow(m_follow);
    // restyleLog is handed to ThemeFollower, since every log colour comes from the palette.
    ThemeFollower::follow(this, [this] { restyleLog(); });
    // Sets the starting state: with no process yet, the hint shows and Svuota is disabled.
    refreshEmptyState();
}

LogPanel::~LogPanel() = default;

void LogPanel::setProcess(AppProcess* process)
{
    // The old process must stop refreshing the hint before the new one is connected.
    disconnect(m_linesConnection);
    m_model->setProcess(process);
    if (process) {
        // Connected directly instead of through the model, so the hint and Svuota react at once,
        // without waiting for the model's timer or for it to be live.
        m_linesConnection =
            connect(process, &AppProcess::linesChanged, this, &LogPanel::refreshEmptyState);
    }
    refreshEmptyState();
}

AppProcess* LogPanel::process() const
{
    return m_model->process();
}

bool LogPanel::followsOutput() const
{
    return m_follow->isChecked();
}

void LogPanel::setFollowsOutput(bool follows)
{
    m_follow->setChecked(follows);
}

void LogPanel::refreshEmptyState()
{
    const AppProcess* shown = m_model->process();
    // Reads the log itself and not the rows, which can lag behind it.
    const bool empty = !shown || shown->lines().isEmpty();
    m_clear->setEnabled(!empty);
    m_empty->setVisible(empty);
}

void LogPanel::refreshFollowing()
{
    // A match on screen would be pushed away by new lines: following waits while one is shown.
    m_view->setFollowPaused(m_searchBar->isVisible() && m_search->current().has_value());
}

bool LogPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The fill is drawn here, and the event then still reaches the area.
    if (watched == m_area) {
        if (event->type() == QEvent::Paint) {
            QPainter painter(m_area);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(Glass::roundedRect(QRectF(m_area->rect()), areaRadius),
                             areaFill(palette()));
        } else if (event->type() == QEvent::Resize) {
            // The hint is outside any layout, so it is sized by hand: the area's full height, and
            // its width less 24 on each side.
            m_empty->setGeometry(m_area->rect().adjusted(24, 0, -24, 0));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LogPanel::restyleLog()
{
    const QPalette& colors = palette();
    LogLineDelegate::Colors logColors;
    logColors.text = colors.color(QPalette::WindowText);
    logColors.background = areaFill(colors);
    logColors.standardError = Palette::color(PaletteRole::warning, colors);
    logColors.system = Palette::color(PaletteRole::accent, colors);
    logColors.selection = Palette::color(PaletteRole::slateWash, colors);
    // Matches get the warning colour at 35% opacity over the text.
    logColors.match = Palette::withAlpha(Palette::color(PaletteRole::warning, colors), 0.35);
    logColors.currentMatch = Palette::color(PaletteRole::accentDeep, colors);
    logColors.onCurrentMatch = Palette::color(PaletteRole::onAccentDeep, colors);
    m_view->lineDelegate().setColors(logColors);
    QPalette viewPalette = colors;
    // Window and Base both take the area fill, so the view and its viewport, which fill
    // themselves, blend into the rounded area.
    viewPalette.setColor(QPalette::Window, logColors.background);
    viewPalette.setColor(QPalette::Base, logColors.background);
    m_view->setPalette(viewPalette);
    // The delegate's new colours only show once the viewport repaints.
    m_view->viewport()->update();
}
