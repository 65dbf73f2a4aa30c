/*
 * Builds the main window's sidebar: a filter field, a header with the app count, and a stacked
 * widget that shows the app rows, the empty panel or the no-results panel. Data flows from
 * AppListModel through AppFilterModel into AppRowsView, and every row, count and page update reads
 * those two models. The shown selection lives in m_selected: the window pushes it in through
 * setSelectedID, and the view's own row changes go back out through selectionRequested only when
 * they differ from it. Clicks on row parts, context menus and drops end in process toggles,
 * browser opens, signals to the window, or a move in the store. With a port watch in the context,
 * every model change feeds all rows' status and address to PortWarningRows.
 */
#include "ui/main/AppListView.h"

#include "core/AppStore.h"
#include "core/BrowserCatalog.h"
#include "core/ProcessManager.h"
#include "ui/components/BrowserChoice.h"
#include "ui/components/OpenWithMenuItems.h"
#include "ui/components/PortWarningRows.h"
#include "ui/components/RunToggleButton.h"
#include "ui/components/ScreenPresence.h"
#include "ui/components/SectionLabel.h"
#include "ui/main/AppContextMenu.h"
#include "ui/main/AppFilterModel.h"
#include "ui/main/AppListModel.h"
#include "ui/main/AppRowsView.h"
#include "ui/main/EmptyStatePanel.h"
#include "ui/style/Icons.h"
#include "ui/style/TextLook.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Margins of the header row around the section label and the count; the same on the left and the
// right.
constexpr int headerHorizontalPadding = 18;
constexpr int headerVerticalPadding = 6;

} // namespace

// The rows, both panels and the row delegate are created without a parent; the rows and panels
// become children of m_pages once it adds them below.
AppListView::AppListView(const UIContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_model(new AppListModel(&context.store, &context.processManager, &context.addresses, this))
    , m_filter(new AppFilterModel(this))
    , m_filterField(new QLineEdit(this))
    , m_count(new QLabel(this))
    , m_pages(new QStackedWidget(this))
    , m_rows(new AppRowsView(new AppRowDelegate(&context.browsers)))
    , m_emptyPanel(new EmptyStatePanel(Symbol::box, EmptyStatePanel::SymbolFill::secondary))
    , m_noResultsPanel(new EmptyStatePanel(Symbol::search, EmptyStatePanel::SymbolFill::secondary))
{
    setObjectName(QStringLiteral("appListView"));
    m_filter->setSourceModel(m_model);
    // Setting the model creates the view's selection model, so the currentChanged connection
    // further down only works because it comes after this line.
    m_rows->setModel(m_filter);
    m_rows->setObjectName(QStringLiteral("appList"));
    m_rows->setAccessibleName(QStringLiteral("Applicativi"));

    m_filterField->setObjectName(QStringLiteral("filterField"));
    m_filterField->setPlaceholderText(QStringLiteral("Filtra"));
    m_filterField->setAccessibleName(QStringLiteral("Filtra"));
    m_filterField->setClearButtonEnabled(true);
    m_filterField->addAction(Icons::icon(Symbol::search), QLineEdit::LeadingPosition);

    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(headerHorizontalPadding, headerVerticalPadding,
                                     headerHorizontalPadding, headerVerticalPadding);
    headerLayout->addWidget(new SectionLabel(QStringLiteral("Applicativi"), std::nullopt, header));
    headerLayout->addStretch();
    headerLayout->addWidget(m_count);
    m_count->setObjectName(QStringLiteral("appCount"));
    TextLook{.style = TextStyle::caption, .color = TextShade::secondary}.follow(m_count);

    m_emptyPanel->setObjectName(QStringLiteral("emptyAppsPanel"));
    m_emptyPanel->setTitle(QStringLiteral("Nessun applicativo"));
    m_emptyPanel->setDescription(QStringLiteral("Aggiungi il primo applicativo da gestire."));
    m_emptyPanel->setButton(QStringLiteral("Aggiungi…"));
    m_noResultsPanel->setObjectName(QStringLiteral("noResultsPanel"));
    m_noResultsPanel->setDescription(
        QStringLiteral("Controlla l'ortografia o prova una nuova ricerca."));
    // The first page added becomes the current one; updatePage at the end of the constructor then
    // picks the right page.
    m_pages->addWidget(m_rows);
    m_pages->addWidget(m_emptyPanel);
    m_pages->addWidget(m_noResultsPanel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setSpacing(4);
    auto* filterRow = new QHBoxLayout;
    filterRow->setContentsMargins(12, 0, 12, 0);
    filterRow->addWidget(m_filterField);
    layout->addLayout(filterRow);
    layout->addWidget(header);
    layout->addWidget(m_pages, 1);
    setMinimumWidth(240);

    connect(m_filterField, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter->setFilterText(text);
        // Laid out now rather than on the next turn of the event loop, so that the rows that
        // match are in the very frame that shows the keystroke.
        m_rows->doItemsLayout();
        // Applies the kept selection again: a selected app that the filter hides leaves no current
        // row, and once it matches again it is selected and scrolled to, without asking the
        // window.
        setSelectedID(m_selected);
        updatePage();
    });
    // After a reset the rows may have moved or gone, so the selection is found again by app id
    // rather than by row.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        updateCount();
        updatePage();
        setSelectedID(m_selected);
    });
    // The view animates only while some app is stopping, the one case whose row shows a turning
    // spinner.
    connect(m_model, &AppListModel::hasStoppingAppsChanged, m_rows, &AppRowsView::setAnimating);
    // Asked once the click or key press is over: the view finishes selecting the row first, and
    // would otherwise undo the window's answer when the selection may not move.
    connect(m_rows->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &AppListView::requestCurrentRow, Qt::QueuedConnection);
    connect(m_rows, &AppRowsView::partClicked, this, &AppListView::rowPartClicked);
    connect(m_rows, &AppRowsView::toggleRequested, this, &AppListView::toggle);
    connect(m_rows, &AppRowsView::deleteRequested, this,
            [this](const QModelIndex& index) { Q_EMIT deleteRequested(entryAt(index)); });
    connect(m_rows, &AppRowsView::contextMenuRequested, this, &AppListView::showContextMenu);
    connect(m_rows, &AppRowsView::reorderRequested, this, &AppListView::reorder);
    connect(m_emptyPanel, &EmptyStatePanel::buttonClicked, this, &AppListView::addRequested);

    // Without a port watch m_portWarnings stays null, and the delegate then draws no warning
    // icons.
    if (context.portWatch)
        watchPorts();

    setTabOrder(m_filterField, m_rows);
    // The model may already hold apps when it is built here, and no reset is signalled for that
    // first load, so the count and page are set now.
    updateCount();
    updatePage();
}

void AppListView::watchPorts()
{
    m_portWarnings =
        new PortWarningRows(m_context.portWatch, &m_context.processManager, &m_context.store, this);
    // The cast relies on the delegate being the AppRowDelegate given to m_rows in the constructor.
    static_cast<AppRowDelegate*>(m_rows->itemDelegate())->setPortWarnings(m_portWarnings);
    // A changed warning only repaints the viewport; the rows themselves keep their layout.
    connect(m_portWarnings, &PortWarningRows::labelChanged, m_rows->viewport(),
            qOverload<>(&QWidget::update));
    // The rows watch only while they are on screen: a hidden window costs no searches.
    auto* presence = new ScreenPresence(this);
    connect(presence, &ScreenPresence::changed, m_portWarnings, &PortWarningRows::setWatching);
    presence->setWidget(m_rows);
    // Any change to the model, whatever rows it touches, feeds every row again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &AppListView::feedPortWarnings);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &AppListView::feedPortWarnings);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &AppListView::feedPortWarnings);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &AppListView::feedPortWarnings);
    feedPortWarnings();
}

// Walks the unfiltered model, so apps that the filter hides keep their warnings up to date. The
// set of ids seen here goes to retain, which lets PortWarningRows know which apps are still
// listed.
void AppListView::feedPortWarnings()
{
    QSet<QString> shown;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QModelIndex index = m_model->index(row);
        const QString appID = index.data(AppListModel::IDRole).toString();
        shown.insert(appID);
        const QVariant resolved = index.data(AppListModel::ResolutionRole);
        std::optional<URLResolution> resolution;
        // An invalid ResolutionRole value means the app has no address, which is passed on as
        // nullopt.
        if (resolved.isValid())
            resolution = resolved.value<URLResolution>();
        m_portWarnings->update(
            appID, index.data(AppListModel::StatusRole).value<AppProcess::Status>(), resolution);
    }
    m_portWarnings->retain(shown);
}

void AppListView::setFormAvailable(bool available)
{
    m_formAvailable = available;
    // The flag is also read when the context menu is built, where it controls whether editing is
    // offered.
    m_emptyPanel->setButtonEnabled(available);
}

void AppListView::setSelectedID(const std::optional<QString>& appID)
{
    // Kept even when the app is missing or filtered out, so the row is selected again once it
    // becomes visible.
    m_selected = appID;
    QModelIndex shown;
    if (appID) {
        const int row = m_model->rowOf(*appID);
        if (row >= 0)
            shown = m_filter->mapFromSource(m_model->index(row));
    }
    QItemSelectionModel* selection = m_rows->selectionModel();
    if (shown.isValid()) {
        // This moves the current row, so the queued requestCurrentRow runs later; it finds the id
        // equal to m_selected and emits nothing.
        selection->setCurrentIndex(shown, QItemSelectionModel::ClearAndSelect);
        m_rows->scrollTo(shown);
    } else {
        // Through the view, which then knows that no row is current on purpose: after the list
        // was rebuilt it would otherwise make the first row current, and so selected, as soon
        // as it has the focus again (when a question closes, or on Tab).
        m_rows->setCurrentIndex({});
        selection->clearSelection();
    }
}

// The window answers by calling setSelectedID; until it does, m_selected still holds the previous
// choice, which is the value compared here.
void AppListView::requestCurrentRow()
{
    const QModelIndex current = m_rows->currentIndex();
    std::optional<QString> requested;
    if (current.isValid())
        requested = current.data(AppListModel::IDRole).toString();
    if (requested != m_selected)
        Q_EMIT selectionRequested(requested);
}

void AppListView::updateCount()
{
    // Counts every registered app, not only those the filter shows. For example, 1 gives the
    // accessible name "1 applicativo", while 0 or 3 use the plural form.
    const int count = m_model->rowCount();
    m_count->setText(QString::number(count));
    m_count->setAccessibleName(count == 1 ? QStringLiteral("1 applicativo")
                                          : QStringLiteral("%1 applicativi").arg(count));
}

void AppListView::updatePage()
{
    // The empty panel takes priority over the no-results panel, so with no apps it is shown even
    // while filter text is typed.
    if (m_model->rowCount() == 0) {
        m_pages->setCurrentWidget(m_emptyPanel);
        return;
    }
    if (m_filter->rowCount() == 0) {
        m_noResultsPanel->setTitle(
            QStringLiteral("Nessun risultato per «%1»").arg(m_filter->filterText().trimmed()));
        m_pages->setCurrentWidget(m_noResultsPanel);
        return;
    }
    m_pages->setCurrentWidget(m_rows);
}

AppEntry AppListView::entryAt(const QModelIndex& index) const
{
    // An invalid index gives an invalid QVariant, and so a default-constructed AppEntry.
    return index.data(AppListModel::EntryRole).value<AppEntry>();
}

void AppListView::toggle(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The app's current status is passed along with the process manager, the port guard and the
    // top-level window.
    RunToggleButton::toggle(entryAt(index),
                            index.data(AppListModel::StatusRole).value<AppProcess::Status>(),
                            m_context.processManager, m_context.portGuard, window());
}

void AppListView::rowPartClicked(const QModelIndex& index, AppRowDelegate::Part part,
                                 const QRect& partRect)
{
    switch (part) {
    case AppRowDelegate::Part::toggle:
        toggle(index);
        return;
    case AppRowDelegate::Part::openMain: {
        const AppEntry entry = entryAt(index);
        const std::optional<URLResolution> resolution = m_model->resolution(entry.id);
        const std::optional<QUrl> url = resolution ? resolution->url() : std::nullopt;
        // An app can have a resolution and still no URL; in that case the click does nothing.
        if (!url)
            return;
        const auto opened = BrowserChoice::open(m_context.browsers, entry, *url);
        if (!opened)
            Q_EMIT errorOccurred(BrowserChoice::openFailure(*url, opened.error()));
        return;
    }
    case AppRowDelegate::Part::openMenu:
        showOpenMenu(index, partRect);
        return;
    // The dot only has a tooltip, which helpEvent shows; clicking it does nothing.
    case AppRowDelegate::Part::statusDot:
    case AppRowDelegate::Part::none:
        return;
    }
}

void AppListView::showOpenMenu(const QModelIndex& index, const QRect& buttonRect)
{
    const AppEntry entry = entryAt(index);
    const std::optional<URLResolution> resolution = m_model->resolution(entry.id);
    const std::optional<QUrl> url = resolution ? resolution->url() : std::nullopt;
    if (!url)
        return;
    // WA_DeleteOnClose frees the menu once it closes, because popup returns at once and nothing
    // else keeps the menu.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("openWithMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSection(QStringLiteral("Apri con"));
    OpenWithMenuItems::add(menu, m_context.browsers, *url,
                           [this](const QString& message) { Q_EMIT errorOccurred(message); });
    // partRect is in viewport coordinates, so it is mapped from the viewport, and the menu opens 2
    // px below the button's bottom-left corner.
    menu->popup(m_rows->viewport()->mapToGlobal(buttonRect.bottomLeft() + QPoint(0, 2)));
}

void AppListView::showContextMenu(const QModelIndex& index, const QPoint& globalPos)
{
    const AppEntry entry = entryAt(index);
    AppContextMenu::Requests requests;
    requests.edit = [this](const AppEntry& app) { Q_EMIT editRequested(app); };
    requests.remove = [this](const AppEntry& app) { Q_EMIT deleteRequested(app); };
    requests.showError = [this](const QString& message) { Q_EMIT errorOccurred(message); };
    // Comes from setFormAvailable; the remove and error callbacks are handed over whatever its
    // value.
    requests.canEdit = m_formAvailable;
    QMenu* menu = AppContextMenu::build(
        m_context, entry, index.data(AppListModel::StatusRole).value<AppProcess::Status>(),
        m_model->resolution(entry.id), requests, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void AppListView::reorder(const QStringList& appIDs, int row)
{
    QList<int> positions;
    // Ids not in the model are skipped. If none of the ids remain, no move takes place.
    for (const QString& id : appIDs) {
        const int position = m_model->rowOf(id);
        if (position >= 0)
            positions.append(position);
    }
    if (positions.isEmpty())
        return;
    // Positions in the whole registry. In a filtered list a drop lands before the app shown below
    // the drop point, or just after the last app shown.
    int destination = static_cast<int>(m_context.store.apps().size());
    const int shown = m_filter->rowCount();
    if (row < shown)
        destination = m_filter->mapToSource(m_filter->index(row, 0)).row();
    else if (shown > 0)
        destination = m_filter->mapToSource(m_filter->index(shown - 1, 0)).row() + 1;
    // A failed move changes nothing here; its description goes out through errorOccurred.
    if (const auto moved = m_context.store.move(positions, destination); !moved)
        Q_EMIT errorOccurred(moved.error().description());
}
