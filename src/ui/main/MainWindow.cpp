/*
 * Assembles the main window from a UIContext and optional Parts, and sends every change of
 * selection through SelectionGuard. The list and the router call the guard's request, and appSaved
 * calls its set. Both the guard's selectionChanged and the store's appsChanged lead to showDetail,
 * which keeps at most one detail pane built by Parts.detailPane and otherwise falls back to the
 * empty-selection panel. AppDeletion deletes apps and clears the selection when it held the
 * deleted app. The registry is loaded, and the router's pending selection taken, on the first
 * show.
 */
#include "ui/main/MainWindow.h"

#include "core/AppStore.h"
#include "core/WindowRouter.h"
#include "ui/dialogs/MessageBoxPrompter.h"
#include "ui/main/AppDeletion.h"
#include "ui/main/AppListView.h"
#include "ui/main/EmptyStatePanel.h"
#include "ui/main/OrphanBanner.h"
#include "ui/main/SelectionGuard.h"
#include "ui/main/StopAllCommands.h"
#include "ui/style/GlassBackdrop.h"
#include "ui/style/Icons.h"

#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Wider than the design's 280 points: the desktop's fonts are wider than the ones it was drawn
// with, and a row must keep room for a name beside its buttons.
constexpr int sidebarIdealWidth = 310;

// Shows a menu's title in the menu bar only while the menu has something to offer.
class MenuTitleKeeper : public QObject
{
public:
    // Parented to the menu, the keeper is destroyed with it; the visibility set here covers
    // actions added before the keeper existed.
    explicit MenuTitleKeeper(QMenu* menu)
        : QObject(menu)
    {
        menu->installEventFilter(this);
        menu->menuAction()->setVisible(!menu->actions().isEmpty());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved) {
            auto* menu = static_cast<QMenu*>(watched);
            // On ActionRemoved the code subtracts one, counting the removed action as still
            // listed: with two actions and one removed, the count is 1 and the title stays.
            const qsizetype count =
                menu->actions().size() - (event->type() == QEvent::ActionRemoved ? 1 : 0);
            menu->menuAction()->setVisible(count > 0);
        }
        // Returning false lets the menu handle every event as usual.
        return false;
    }
};

// Shows an alert that needs no decision; the prompter and the alert stay alive until it is closed.
QCoro::Task<> tell(std::shared_ptr<Prompter> prompter, Prompt prompt)
{
    // Awaited as a named value: g++ 12 may destroy a non-trivial temporary of an awaited
    // expression twice.
    QCoro::Task<PromptAnswer> telling = prompter->ask(prompt);
    co_await std::move(telling);
}

} // namespace

MainWindow::MainWindow(const UIContext& context, Parts parts, QWidget* parent)
    : QMainWindow(parent)
    , m_context(context)
    , m_parts(std::move(parts))
    , m_list(new AppListView(context))
    , m_detailStack(new QStackedWidget)
{
    setObjectName(QStringLiteral("mainWindow"));
    setProperty("identifier", QString::fromLatin1(identifier));
    setWindowTitle(QStringLiteral("Orvane Deploy"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1100, 720);

    // Without a given prompter the window makes its own; it is held as shared so that alerts
    // started by tell can keep it alive.
    m_prompter = m_parts.prompter ? m_parts.prompter : std::make_shared<MessageBoxPrompter>();
    // The guard and the deletion hold the prompter by reference, so they must be gone before
    // m_prompter is released; the destructor keeps that order.
    m_guard = new SelectionGuard(&context.envEditors, *m_prompter, this);
    m_deletion = new AppDeletion(&context.store, &context.processManager, *m_prompter, this);

    m_emptySelection = buildEmptySelection();
    m_detailStack->setObjectName(QStringLiteral("detailStack"));
    m_detailStack->addWidget(m_emptySelection);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setObjectName(QStringLiteral("mainSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_list);
    splitter->addWidget(m_detailStack);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Example: at the width of 1100 the split starts at 310 and 790; the stretch factors then send
    // later width changes to the detail side.
    splitter->setSizes({sidebarIdealWidth, width() - sidebarIdealWidth});

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_banners = new QVBoxLayout;
    m_banners->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_banners);
    column->addWidget(splitter, 1);
    setCentralWidget(central);

    buildMenus();
    buildToolBar();
    new StopAllCommands(*this, &context.processManager, m_prompter);
    if (context.orphanMonitor)
        addBanner(new OrphanBanner(context.orphanMonitor, &context.store));
    // Without a form opener, adding is disabled both in the list and on the toolbar, and openForm
    // does nothing.
    const bool formAvailable = static_cast<bool>(m_parts.form);
    m_list->setFormAvailable(formAvailable);
    m_addAction->setEnabled(formAvailable);

    connect(m_list, &AppListView::selectionRequested, this,
            [this](const std::optional<QString>& appID) {
                // The result of request is dropped; the list's highlight follows the guard on
                // requestSettled instead, so a refused change leaves the list showing the guard's
                // selection.
                static_cast<void>(m_guard->request(appID));
            });
    connect(m_list, &AppListView::addRequested, this, [this] { openForm(std::nullopt); });
    connect(m_list, &AppListView::editRequested, this,
            [this](const AppEntry& entry) { openForm(entry); });
    connect(m_list, &AppListView::deleteRequested, this, [this](const AppEntry& entry) {
        static_cast<void>(m_deletion->confirmAndDelete(entry));
    });
    connect(m_list, &AppListView::errorOccurred, this, &MainWindow::showError);
    connect(m_guard, &SelectionGuard::selectionChanged, this, &MainWindow::showDetail);
    connect(m_guard, &SelectionGuard::requestSettled, this,
            [this] { m_list->setSelectedID(m_guard->selection()); });
    connect(m_deletion, &AppDeletion::deleted, this, [this](const QString& appID) {
        if (m_guard->selection() == appID)
            m_guard->set(std::nullopt);
    });
    connect(m_deletion, &AppDeletion::failed, this, &MainWindow::showError);
    // A change to the registry rechecks the selection, so an app that is gone falls back to the
    // panel while an app still present keeps its pane.
    connect(&context.store, &AppStore::appsChanged, this, &MainWindow::showDetail);
    connect(&context.router, &WindowRouter::pendingSelectionChanged, this,
            &MainWindow::takeRouterSelection);
    showDetail();
}

MainWindow::~MainWindow()
{
    // The questions still on screen end dismissed; whoever waits for one must be gone by then,
    // while every member it might reach still exists.
    delete m_guard;
    delete m_deletion;
    // The detail panes go before the prompter is released, because panes built by Parts can take
    // prompter() by reference.
    delete m_detailStack;
    m_prompter.reset();
}

QWidget* MainWindow::buildEmptySelection()
{
    auto* backdrop = new GlassBackdrop;
    backdrop->setObjectName(QStringLiteral("emptySelection"));
    auto* panel =
        new EmptyStatePanel(Symbol::appStack, EmptyStatePanel::SymbolFill::brandGradient, backdrop);
    panel->setObjectName(QStringLiteral("emptySelectionPanel"));
    panel->setTitle(QStringLiteral("Nessun applicativo selezionato"));
    panel->setDescription(
        QStringLiteral("Scegli un applicativo dall'elenco o aggiungine uno nuovo."));
    auto* layout = new QVBoxLayout(backdrop);
    layout->addWidget(panel);
    return backdrop;
}

void MainWindow::buildMenus()
{
    QMenu* application = menuBar()->addMenu(QStringLiteral("&Orvane Deploy"));
    application->setObjectName(QStringLiteral("applicationMenu"));
    QAction* settings = application->addAction(QStringLiteral("Impostazioni…"));
    settings->setObjectName(QStringLiteral("settingsAction"));
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setMenuRole(QAction::PreferencesRole);
    connect(settings, &QAction::triggered, this, &MainWindow::settingsRequested);
    application->addSeparator();
    QAction* quit = application->addAction(QStringLiteral("Esci da Orvane Deploy"));
    quit->setObjectName(QStringLiteral("quitAction"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, this, &MainWindow::quitRequested);

    m_controlsMenu = menuBar()->addMenu(QStringLiteral("&Controlli"));
    m_controlsMenu->setObjectName(QStringLiteral("controlsMenu"));
    // The menu starts empty, so its title stays hidden until commands are added through
    // controlsMenu().
    new MenuTitleKeeper(m_controlsMenu);
}

void MainWindow::buildToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Applicativi"));
    m_toolBar->setObjectName(QStringLiteral("listToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolBar->setIconSize(QSize(18, 18));
    m_addAction =
        m_toolBar->addAction(Icons::icon(Symbol::plus), QStringLiteral("Aggiungi applicativo"));
    m_addAction->setObjectName(QStringLiteral("addAppAction"));
    m_addAction->setToolTip(QStringLiteral("Aggiungi applicativo"));
    m_addAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    connect(m_addAction, &QAction::triggered, this, [this] { openForm(std::nullopt); });
}

void MainWindow::addBanner(QWidget* banner)
{
    m_banners->addWidget(banner);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Later shows, after the window is hidden, neither reload nor take a selection again; a failed
    // load shows its error and startup still goes on.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (const auto loaded = m_context.store.load(); !loaded)
        showError(loaded.error().description());
    // Router selections that arrived before the first show have stayed pending until now.
    takeRouterSelection();
}

void MainWindow::takeRouterSelection()
{
    // Before the first show, a new pending selection is left in the router for showEvent to take.
    if (!m_shownOnce || !m_context.router.pendingSelection())
        return;
    selectApp(m_context.router.takePendingSelection());
}

void MainWindow::selectApp(const std::optional<QString>& appID)
{
    static_cast<void>(m_guard->request(appID));
}

std::optional<AppEntry> MainWindow::findApp(const QString& appID) const
{
    return m_context.store.find(appID);
}

void MainWindow::showDetail()
{
    const std::optional<QString>& selection = m_guard->selection();
    const bool exists = selection && findApp(*selection);
    if (!exists || !m_parts.detailPane) {
        m_detailStack->setCurrentWidget(m_emptySelection);
        if (m_detail) {
            // The old pane is deleted later rather than at once.
            m_detail->deleteLater();
            m_detail = nullptr;
            m_detailAppID.reset();
        }
        return;
    }
    // The same app as shown keeps its pane, so the pane's state survives a registry change.
    if (m_detail && m_detailAppID == selection)
        return;
    if (m_detail)
        m_detail->deleteLater();
    // The factory gets the stack as parent; a replaced pane is only scheduled for deletion, so for
    // a moment both panes are in the stack.
    m_detail = m_parts.detailPane(*selection, *this, m_detailStack);
    m_detailAppID = selection;
    m_detailStack->addWidget(m_detail);
    m_detailStack->setCurrentWidget(m_detail);
}

void MainWindow::openForm(const std::optional<AppEntry>& editing)
{
    if (m_parts.form)
        m_parts.form(editing, *this, this);
}

void MainWindow::editApp(const QString& appID)
{
    if (const std::optional<AppEntry> entry = findApp(appID))
        openForm(entry);
}

void MainWindow::deleteApp(const QString& appID)
{
    if (const std::optional<AppEntry> entry = findApp(appID))
        static_cast<void>(m_deletion->confirmAndDelete(*entry));
}

void MainWindow::appSaved(const AppEntry& entry)
{
    // A saved app becomes the selection through set, not through the request used for the list and
    // the router.
    m_guard->set(entry.id);
}

Prompter& MainWindow::prompter() const
{
    return *m_prompter;
}

void MainWindow::showError(const QString& message)
{
    Prompt prompt(QStringLiteral("Si è verificato un errore"), message, {QStringLiteral("OK")});
    prompt.window = this;
    // The alert task is not awaited, so showError returns before the alert is closed.
    static_cast<void>(tell(m_prompter, std::move(prompt)));
}
