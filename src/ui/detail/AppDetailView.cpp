/*
 * Assembles the pane for one app and wires it to the shared services in the UI context. The
 * constructor nests the scroll area inside a backdrop, places the sections in a width-capped
 * column, connects the action bar, log panel, picker and restart hint to the process manager and
 * port guard, and subscribes to the process's status, the store and the address service. Three
 * refresh paths keep the pane current: followStore and applyEntry for the entry, applyStatus for
 * the process state, and showAddress with refreshOpenButton for the address. buildCards has to run
 * before applyEntry, because it creates the command and "automatic" labels that applyEntry writes
 * into.
 */
#include "ui/detail/AppDetailView.h"

#include "core/AppStore.h"
#include "core/BrowserCatalog.h"
#include "core/ProcessManager.h"
#include "env/AppAddresses.h"
#include "ui/components/FlowChips.h"
#include "ui/components/FocusChain.h"
#include "ui/components/OpenInBrowserButton.h"
#include "ui/components/PortWarning.h"
#include "ui/components/ReadinessCaption.h"
#include "ui/components/SegmentedPicker.h"
#include "ui/components/UserStartAction.h"
#include "ui/detail/AddressCard.h"
#include "ui/detail/CardGrid.h"
#include "ui/detail/DetailActions.h"
#include "ui/detail/DetailCard.h"
#include "ui/detail/DetailHeader.h"
#include "ui/detail/DetailText.h"
#include "ui/detail/FolderCard.h"
#include "ui/detail/RestartHint.h"
#include "ui/log/LogPanel.h"
#include "ui/log/LogSearchBar.h"
#include "ui/style/GlassBackdrop.h"
#include "ui/style/TextLook.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

// The process is looked up once by the app's id and held through a QPointer; m_command and
// m_envAutomatic stay null until buildCards creates them.
AppDetailView::AppDetailView(const UIContext& context, const AppEntry& entry, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_entry(entry)
    , m_process(context.processManager.process(entry.id))
    , m_scroll(new QScrollArea(this))
    , m_header(new DetailHeader)
    , m_actions(new DetailActions)
    , m_grid(new CardGrid)
    , m_command(nullptr)
    , m_folderCard(new FolderCard)
    , m_addressCard(new AddressCard(&context.browsers))
    , m_envFiles(new FlowChips)
    , m_envAutomatic(nullptr)
    , m_restartHint(new RestartHint)
    , m_picker(new SegmentedPicker(QStringLiteral("Pannello"),
                                   {QStringLiteral("Log"), QStringLiteral("Ambiente")}))
    , m_bottom(new QStackedWidget)
    , m_logPanel(new LogPanel)
    , m_environmentCard(new Card)
    , m_notesCard(new DetailCard(QStringLiteral("Note"), Symbol::notes))
    , m_notes(DetailText::label(QStringLiteral("notesText"), m_notesCard))
{
    setObjectName(QStringLiteral("appDetail"));
    // The backdrop fills the whole widget and the scroll area sits on it; the viewport and the
    // content skip filling their background so the backdrop shows through.
    auto* backdrop = new GlassBackdrop(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(backdrop);
    auto* backdropLayout = new QVBoxLayout(backdrop);
    backdropLayout->setContentsMargins(0, 0, 0, 0);
    backdropLayout->addWidget(m_scroll);

    m_scroll->setObjectName(QStringLiteral("detailScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // A resizable content widget with no horizontal scroll bar makes the column follow the
    // viewport's width, capped at maximumWidth, and scroll only vertically.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("detailContent"));
    content->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(padding, padding, padding, padding);
    auto* column = new QWidget(content);
    column->setMaximumWidth(maximumWidth);
    centring->addWidget(column);
    auto* sections = new QVBoxLayout(column);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(sectionSpacing);
    // Watches the port only while the pane is on screen.
    m_header->setPortWarning(new PortWarning(context, entry.id, true, this));
    m_header->setReadiness(new ReadinessCaption(context.readiness, entry.id, this));
    sections->addWidget(m_header);
    sections->addWidget(m_actions);
    sections->addWidget(m_grid);
    sections->addWidget(m_restartHint);
    auto* bottomPanel = new QVBoxLayout;
    bottomPanel->setSpacing(10);
    bottomPanel->addWidget(m_picker, 0, Qt::AlignLeft);
    bottomPanel->addWidget(m_bottom);
    sections->addLayout(bottomPanel);
    sections->addWidget(m_notesCard);
    // Spare height stays below the sections; the cards and the log keep their own heights.
    sections->addStretch(1);
    m_scroll->setWidget(content);

    m_picker->setObjectName(QStringLiteral("bottomPicker"));
    // A picker with only "Log" would offer no choice: it appears with the .env editor.
    m_picker->setSegmentVisible(1, false);
    m_picker->hide();
    m_bottom->setObjectName(QStringLiteral("bottomPanel"));
    m_bottom->addWidget(m_logPanel);
    m_environmentCard->setObjectName(QStringLiteral("environmentEditorSlot"));
    m_bottom->addWidget(m_environmentCard);
    // Each page is as tall as itself, not as the tallest page.
    m_bottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_notesCard->setObjectName(QStringLiteral("notesCard"));
    m_notesCard->body()->addWidget(m_notes);
    m_restartHint->hide();
    // Must come before applyEntry below, which writes into the labels created here.
    buildCards();

    m_logPanel->setProcess(m_process);
    // Ctrl+F may come while the log is scrolled out of the pane: its search row comes into sight,
    // once the pane has made room for it.
    connect(&m_logPanel->findAction(), &QAction::triggered, this, [this] {
        // Layout requests are posted events, so they are flushed first; without that the search
        // bar's geometry is still the old one and the scroll aims at the wrong place.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_scroll->ensureWidgetVisible(&m_logPanel->searchBar());
    });
    connect(m_logPanel, &LogPanel::clearRequested, this,
            [this] { m_context.processManager.clearLog(m_entry.id); });
    connect(m_picker, &SegmentedPicker::chosen, this, [this](int index) {
        // Segment 1 is "Ambiente"; any other index selects the log.
        setBottomTab(index == 1 ? BottomTab::environment : BottomTab::log);
    });

    connect(&m_actions->startAction(), &QAction::triggered, this, [this] {
        // A start needs a port guard and an inactive process; otherwise the action does nothing.
        // The started task is not awaited here, so the handler returns at once.
        if (m_context.portGuard && !m_process->isActive())
            static_cast<void>(UserStartAction::start(*m_context.portGuard, m_entry));
    });
    connect(&m_actions->stopAction(), &QAction::triggered, this,
            [this] { m_context.processManager.stop(m_entry.id); });
    connect(&m_actions->restartAction(), &QAction::triggered, this, [this] {
        // Restart from the action bar is honoured only while running; the restart hint's own
        // restart below does not check the status.
        if (m_process->status().kind == AppProcess::Status::Kind::running)
            m_context.processManager.restart(m_entry);
    });
    connect(&m_actions->openAction(), &QAction::triggered, this, &AppDetailView::openAddress);
    connect(&m_actions->editAction(), &QAction::triggered, this,
            [this] { Q_EMIT editRequested(m_entry); });
    connect(&m_actions->deleteAction(), &QAction::triggered, this,
            [this] { Q_EMIT deleteRequested(m_entry); });
    connect(m_addressCard, &AddressCard::openRequested, this, &AppDetailView::openAddress);
    connect(m_restartHint, &RestartHint::restartRequested, this, [this] {
        // The flag is cleared before restarting so the hint hides at once instead of waiting for
        // the status to change.
        setNeedsRestart(false);
        m_context.processManager.restart(m_entry);
    });
    connect(m_restartHint, &RestartHint::dismissed, this, [this] { setNeedsRestart(false); });

    connect(m_process, &AppProcess::statusChanged, this, &AppDetailView::applyStatus);
    connect(&m_context.store, &AppStore::appsChanged, this, &AppDetailView::followStore);
    // The address service reports changes for every app, so only this app's id refreshes the card
    // and the open button.
    connect(&m_context.addresses, &AppAddresses::addressChanged, this,
            [this](const QString& appID) {
                if (appID == m_entry.id)
                    showAddress();
            });
    // The initial fill; applyEntry reaches showAddress, which also builds the open button if an
    // address already exists.
    applyEntry();
    applyStatus();
    // Run again whenever widgets are added later (the editor, the open button), so that Tab order
    // follows the layouts.
    FocusChain::followLayouts(this);
}

AppDetailView::~AppDetailView() = default;

void AppDetailView::buildCards()
{
    auto* commandCard = new DetailCard(QStringLiteral("Comando"), Symbol::terminal);
    commandCard->setObjectName(QStringLiteral("commandCard"));
    m_command = DetailText::label(QStringLiteral("commandText"), commandCard);
    TextLook{.style = TextStyle::body, .monospaced = true}.follow(m_command);
    commandCard->body()->addWidget(m_command);

    auto* envCard = new DetailCard(QStringLiteral("Ambiente"), Symbol::key);
    envCard->setObjectName(QStringLiteral("envFilesCard"));
    m_envFiles->setObjectName(QStringLiteral("envFileChips"));
    m_envAutomatic = DetailText::label(QStringLiteral("envFilesAutomatic"), envCard);
    m_envAutomatic->setText(QStringLiteral("Rilevamento automatico"));
    TextLook{.color = TextShade::secondary}.follow(m_envAutomatic);
    envCard->body()->addWidget(m_envFiles);
    envCard->body()->addWidget(m_envAutomatic);

    m_grid->setObjectName(QStringLiteral("detailCards"));
    m_grid->addCard(commandCard);
    m_grid->addCard(m_folderCard);
    m_grid->addCard(m_addressCard);
    m_grid->addCard(envCard);
}

void AppDetailView::setEnvironmentEditor(QWidget* editor)
{
    // Passing the current editor again is a no-op, which keeps the delete below from destroying
    // the editor being kept.
    if (editor == m_environmentEditor)
        return;
    // The pane owns the editor: the one it replaces is deleted, and a null editor removes the
    // "Ambiente" tab and returns to the log.
    delete m_environmentEditor;
    m_environmentEditor = editor;
    if (editor) {
        m_environmentCard->contentLayout()->addWidget(editor);
        FocusChain::followLayouts(this);
    }
    m_picker->setSegmentVisible(1, editor != nullptr);
    m_picker->setVisible(editor != nullptr);
    if (!editor)
        setBottomTab(BottomTab::log);
}

void AppDetailView::setBottomTab(BottomTab tab)
{
    // The environment tab cannot be chosen without an editor, so it falls back to the log.
    if (tab == BottomTab::environment && !m_environmentEditor)
        tab = BottomTab::log;
    m_bottomTab = tab;
    // Picker index and stacked page are kept in step: 0 with the log, 1 with the environment card.
    m_picker->setCurrent(tab == BottomTab::log ? 0 : 1);
    m_bottom->setCurrentWidget(tab == BottomTab::log ? static_cast<QWidget*>(m_logPanel)
                                                     : m_environmentCard);
}

void AppDetailView::envFileSaved()
{
    // Only a running app is flagged; a save while stopped leaves no hint.
    if (m_process->status().kind == AppProcess::Status::Kind::running)
        setNeedsRestart(true);
}

void AppDetailView::setNeedsRestart(bool needs)
{
    m_needsRestart = needs;
    refreshRestartHint();
}

void AppDetailView::refreshRestartHint()
{
    // The hint needs both the flag and a running process; applyStatus also clears the flag when
    // the app leaves running, so a pending restart is forgotten after a stop.
    m_restartHint->setVisible(m_needsRestart
                              && m_process->status().kind == AppProcess::Status::Kind::running);
}

void AppDetailView::followStore()
{
    // Linear scan by id. If the app is no longer in the store, nothing changes; an entry equal to
    // the current one is not applied again.
    for (const AppEntry& stored : m_context.store.apps()) {
        if (stored.id == m_entry.id) {
            if (stored != m_entry) {
                m_entry = stored;
                applyEntry();
            }
            return;
        }
    }
}

void AppDetailView::applyEntry()
{
    m_header->setEntry(m_entry);
    m_command->setText(m_entry.command);
    m_folderCard->setFolder(m_entry.folder);
    // As configured: two files of the same name in different folders stay apart.
    m_envFiles->setItems(m_entry.envFiles);
    // Exactly one of the two shows: chips for configured files, the "Rilevamento automatico" text
    // when the list is empty.
    m_envFiles->setVisible(!m_entry.envFiles.isEmpty());
    m_envAutomatic->setVisible(m_entry.envFiles.isEmpty());
    m_notes->setText(m_entry.notes);
    m_notesCard->setVisible(!m_entry.notes.isEmpty());
    showAddress();
}

void AppDetailView::applyStatus()
{
    const AppProcess::Status status = m_process->status();
    m_header->setStatus(status);
    m_actions->setStatus(status);
    // Leaving the running state drops any pending restart request before the hint is refreshed.
    if (status.kind != AppProcess::Status::Kind::running)
        m_needsRestart = false;
    refreshRestartHint();
    refreshOpenButton();
}

std::optional<URLResolution> AppDetailView::resolution() const
{
    // Asked of the address service every time rather than cached, so the card, the button and
    // openAddress all read the same latest result.
    return m_context.addresses.address(m_entry.id);
}

void AppDetailView::showAddress()
{
    // The open button is updated before the card, from the same resolution.
    refreshOpenButton();
    // Until the first result the card shows a spinner; later ones replace the shown address.
    m_addressCard->setAddress(m_entry, resolution());
}

void AppDetailView::refreshOpenButton()
{
    const std::optional<URLResolution> address = resolution();
    // Without an address the button goes away: DetailActions deletes it, and the pointer is
    // cleared here so it never dangles.
    if (!address) {
        m_openButton = nullptr;
        m_actions->setOpenButton(nullptr);
        return;
    }
    // Created once when an address first appears and reused for later ones; DetailActions takes it
    // into its layout and deletes it when it is replaced.
    if (!m_openButton) {
        m_openButton = new OpenInBrowserButton(&m_context.browsers, false);
        connect(m_openButton, &OpenInBrowserButton::openFailed, this, &AppDetailView::openFailed);
        m_actions->setOpenButton(m_openButton);
        FocusChain::followLayouts(this);
    }
    const bool running = m_process->status().kind == AppProcess::Status::Kind::running;
    m_openButton->setInputs({m_entry, *address, running});
    // The open action is enabled only when the resolution yields a URL, even though the button
    // exists for any resolution.
    m_actions->setCanOpen(address->url().has_value());
}

void AppDetailView::openAddress()
{
    const std::optional<URLResolution> address = resolution();
    // A link click or Ctrl+O does nothing without a button or without a URL.
    if (m_openButton && address && address->url())
        m_openButton->openAddress();
}
