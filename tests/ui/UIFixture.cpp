/*
 * Builds the program's real objects over the TestEnvironment root: a projects folder, an apps.json
 * store, env backups and one ScriptedPrompter shared by the port guard and any main window.
 * context() hands references to all of them to windows and trays. The helpers act on the main
 * window's list as a user would. Teardown closes the window, waits for any stop-all in progress
 * and then stops every process.
 */
#include "UIFixture.h"

#include "ui/main/AppFilterModel.h"
#include "ui/main/AppListModel.h"
#include "ui/main/AppListView.h"
#include "ui/main/AppRowsView.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

UIFixture::UIFixture()
    : projects(environment.root() + QStringLiteral("/projects"))
    , store(environment.root() + QStringLiteral("/apps.json"))
    , envEditors(environment.root() + QStringLiteral("/env-backups"))
    , prompter(std::make_shared<ScriptedPrompter>())
    , guard(&manager, &store, prompter)
{
    prompter->setHolding(true);
}

UIFixture::~UIFixture()
{
    window.reset();
    // A stop-all that a control started runs on unawaited; it must not outlive the test.
    EXPECT_TRUE(waitUntil([this] { return !manager.isStoppingAll(); }, 15000));
    // Run only after the wait, so it does not race a stop-all that is still going on.
    stopEverything(manager);
}

UIContext UIFixture::context()
{
    return UIContext{.store = store,
                     .processManager = manager,
                     .browsers = browsers,
                     .envEditors = envEditors,
                     .addresses = addresses,
                     .readiness = readiness,
                     .router = router,
                     .portGuard = &guard,
                     .orphanMonitor = &orphans};
}

AppEntry UIFixture::addApp(const QString& name, const QString& command,
                           const std::optional<QString>& url, const QByteArray& env)
{
    // The folder is derived from the name alone, through makeIdentifier with an empty second
    // argument.
    const QString folder = projects + QLatin1Char('/') + AppStore::makeIdentifier(name, {});
    QDir().mkpath(folder);
    // A .env file is written only when `env` is non-empty.
    if (!env.isEmpty())
        writeFile(folder + QStringLiteral("/.env"), env);
    AppEntry entry;
    entry.name = name;
    entry.folder = folder;
    entry.command = command;
    entry.url = url;
    const auto added = store.add(entry);
    // On failure, the store's error is recorded and the test goes on with the unsaved entry.
    EXPECT_TRUE(added.has_value()) << (added ? "" : added.error().description().toStdString());
    return added.value_or(entry);
}

MainWindow& UIFixture::openWindow(MainWindow::Parts parts)
{
    if (!parts.prompter)
        parts.prompter = prompter;
    window = std::make_unique<MainWindow>(context(), std::move(parts));
    // Turned off so that a window closed by a test is deleted only by the unique_ptr that owns it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
}

AppRowsView& UIFixture::rows()
{
    return *window->findChild<AppRowsView*>(QStringLiteral("appList"));
}

QModelIndex UIFixture::rowOf(const QString& appID)
{
    AppListView* list = window->listView();
    const int row = list->model()->rowOf(appID);
    // A row of -1 for an unknown app gives an invalid index. Otherwise the source row is mapped
    // through the filter model, which gives an invalid index for a row the filter hides.
    return row < 0 ? QModelIndex() : list->filterModel()->mapFromSource(list->model()->index(row));
}

void UIFixture::clickRow(const QString& appID)
{
    const QModelIndex index = rowOf(appID);
    ASSERT_TRUE(index.isValid()) << appID.toStdString();
    // Clicks the centre of the name area as the delegate lays it out, the spot a user would click.
    const QRect name = AppRowDelegate::layout(rows().visualRect(index), index).name;
    QTest::mouseClick(rows().viewport(), Qt::LeftButton, {}, name.center());
    // The list asks for the selection once the click is over.
    QCoreApplication::processEvents();
}

QStringList UIFixture::shownIDs()
{
    QStringList ids;
    const QAbstractItemModel* shown = rows().model();
    for (int row = 0; row < shown->rowCount(); ++row)
        ids.append(shown->index(row, 0).data(AppListModel::IDRole).toString());
    return ids;
}

std::optional<QString> UIFixture::selectedRow()
{
    const QModelIndexList selected = rows().selectionModel()->selectedIndexes();
    // No selection gives nullopt; otherwise the first selected index gives the id.
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first().data(AppListModel::IDRole).toString();
}
