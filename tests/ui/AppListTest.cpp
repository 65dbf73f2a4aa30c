#include "core/AppStore.h"
#include "ui/main/AppContextMenu.h"
#include "ui/main/AppListModel.h"
#include "ui/main/AppListView.h"
#include "ui/main/AppRowsView.h"
#include "ui/main/EmptyStatePanel.h"

#include "UIFixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>

namespace {

class AppList : public UIFixture
{
protected:
    void SetUp() override
    {
        cafe = addApp(QStringLiteral("Café Zeta"));
        api = addApp(QStringLiteral("Api Server"));
        web = addApp(QStringLiteral("Web Zeta"));
        openWindow();
    }

    void filter(const QString& text)
    {
        QLineEdit* field = window->findChild<QLineEdit*>(QStringLiteral("filterField"));
        field->clear();
        QTest::keyClicks(field, text);
    }

    [[nodiscard]] QWidget* currentPage()
    {
        return window->listView()->findChild<QStackedWidget*>()->currentWidget();
    }

    [[nodiscard]] QString count()
    {
        return window->findChild<QLabel*>(QStringLiteral("appCount"))->text();
    }

    AppEntry cafe;
    AppEntry api;
    AppEntry web;
};

struct FilterCase
{
    const char* name;
    QString text;
    QStringList names;
};

class Filter : public AppList, public testing::WithParamInterface<FilterCase>
{
};

TEST_P(Filter, ListsTheAppsWhoseNameOrFolderContainsTheText)
{
    filter(GetParam().text);
    QStringList names;
    for (const QString& id : shownIDs()) {
        for (const AppEntry& entry : store.apps()) {
            if (entry.id == id)
                names.append(entry.name);
        }
    }
    EXPECT_EQ(names, GetParam().names);
    // The header counts every app, whatever the filter.
    EXPECT_EQ(count(), "3");
    if (GetParam().names.isEmpty()) {
        auto* panel = window->findChild<EmptyStatePanel*>(QStringLiteral("noResultsPanel"));
        EXPECT_EQ(currentPage(), panel);
        EXPECT_EQ(panel->title(),
                  QStringLiteral("Nessun risultato per «%1»").arg(GetParam().text.trimmed()));
    } else {
        EXPECT_EQ(currentPage(), &rows());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Filter,
    testing::Values(
        FilterCase{"Empty", {}, {"Café Zeta", "Api Server", "Web Zeta"}},
        FilterCase{"OnlySpaces", QStringLiteral("   "), {"Café Zeta", "Api Server", "Web Zeta"}},
        FilterCase{"WithoutAccent", QStringLiteral("cafe"), {"Café Zeta"}},
        FilterCase{"OtherCase", QStringLiteral("CAFÉ"), {"Café Zeta"}},
        FilterCase{"Trimmed", QStringLiteral("  server "), {"Api Server"}},
        FilterCase{"Folder", QStringLiteral("projects/web"), {"Web Zeta"}},
        FilterCase{"Several", QStringLiteral("zeta"), {"Café Zeta", "Web Zeta"}},
        FilterCase{"Nothing", QStringLiteral("pagamenti"), {}}),
    [](const testing::TestParamInfo<FilterCase>& param) { return std::string(param.param.name); });

TEST_F(AppList, AnEmptyRegistryOffersToAddTheFirstApp)
{
    for (const AppEntry& entry : QList<AppEntry>(store.apps()))
        ASSERT_TRUE(store.remove(entry.id).has_value());
    auto* panel = window->findChild<EmptyStatePanel*>(QStringLiteral("emptyAppsPanel"));
    EXPECT_EQ(currentPage(), panel);
    EXPECT_EQ(panel->title(), "Nessun applicativo");
    EXPECT_EQ(panel->description(), "Aggiungi il primo applicativo da gestire.");
    EXPECT_EQ(count(), "0");
    auto* detail = window->findChild<EmptyStatePanel*>(QStringLiteral("emptySelectionPanel"));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detail->title(), "Nessun applicativo selezionato");
    EXPECT_EQ(detail->description(), "Scegli un applicativo dall'elenco o aggiungine uno nuovo.");
}

TEST_F(AppList, TheCountReadsAsWordsToAScreenReader)
{
    auto* label = window->findChild<QLabel*>(QStringLiteral("appCount"));
    EXPECT_EQ(label->accessibleName(), "3 applicativi");
    ASSERT_TRUE(store.remove(web.id).has_value());
    ASSERT_TRUE(store.remove(api.id).has_value());
    EXPECT_EQ(label->accessibleName(), "1 applicativo");
    ASSERT_TRUE(store.remove(cafe.id).has_value());
    EXPECT_EQ(label->accessibleName(), "0 applicativi");
}

struct ReorderCase
{
    const char* name;
    QString filter;
    // Rows of the list shown, dragged before the shown row `row`.
    QList<int> dragged;
    int row;
    QStringList order;
};

class Reorder : public AppList, public testing::WithParamInterface<ReorderCase>
{
};

TEST_P(Reorder, HandsTheRegistryItsPositions)
{
    filter(GetParam().filter);
    QStringList ids;
    for (const int row : GetParam().dragged)
        ids.append(shownIDs().at(row));
    Q_EMIT rows().reorderRequested(ids, GetParam().row);
    QStringList names;
    for (const AppEntry& entry : store.apps())
        names.append(entry.name);
    EXPECT_EQ(names, GetParam().order);
    // The file says the same.
    AppStore reread(store.filePath());
    ASSERT_TRUE(reread.load().has_value());
    EXPECT_EQ(reread.apps(), store.apps());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reorder,
    testing::Values(ReorderCase{"LastToTop", {}, {2}, 0, {"Web Zeta", "Café Zeta", "Api Server"}},
                    ReorderCase{"FirstToEnd", {}, {0}, 3, {"Api Server", "Web Zeta", "Café Zeta"}},
                    // Filtered to the two Zeta apps: a drop before the first lands before it in the
                    // registry, a drop after the last just after it.
                    ReorderCase{"FilteredBeforeAnApp",
                                QStringLiteral("zeta"),
                                {1},
                                0,
                                {"Web Zeta", "Café Zeta", "Api Server"}},
                    ReorderCase{"FilteredAtTheEnd",
                                QStringLiteral("zeta"),
                                {0},
                                2,
                                {"Api Server", "Web Zeta", "Café Zeta"}}),
    [](const testing::TestParamInfo<ReorderCase>& param) { return std::string(param.param.name); });

TEST_F(AppList, AFailedReorderShowsTheRegistrysError)
{
    ASSERT_TRUE(QFile::remove(store.filePath()));
    ASSERT_TRUE(QDir().mkpath(store.filePath()));
    Q_EMIT rows().reorderRequested({web.id}, 0);
    ASSERT_EQ(prompter->asked().size(), 1);
    EXPECT_EQ(prompter->asked().first().message, "Si è verificato un errore");
    EXPECT_EQ(prompter->asked().first().window, window.get());
    EXPECT_EQ(shownIDs(), (QStringList{cafe.id, api.id, web.id}));
    prompter->answer(0, QStringLiteral("OK"));
}

struct MenuCase
{
    const char* name;
    AppProcess::Status status;
    bool start;
    bool stop;
    bool restart;
};

class ContextMenu : public UIFixture, public testing::WithParamInterface<MenuCase>
{
};

TEST_P(ContextMenu, OffersWhatTheStatusAllows)
{
    const AppEntry entry = addApp(QStringLiteral("Web"));
    std::unique_ptr<QMenu> menu(
        AppContextMenu::build(context(), entry, GetParam().status, std::nullopt, {}, nullptr));
    const auto action = [&](const char* name) {
        return menu->findChild<QAction*>(QString::fromLatin1(name));
    };
    EXPECT_EQ(action("startAction")->isEnabled(), GetParam().start);
    EXPECT_EQ(action("stopAction")->isEnabled(), GetParam().stop);
    EXPECT_EQ(action("restartAction")->isEnabled(), GetParam().restart);
    EXPECT_TRUE(action("editAction") != nullptr);
    EXPECT_EQ(action("deleteAction")->text(), "Elimina…");
    EXPECT_EQ(action("openAction"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ContextMenu,
    testing::Values(MenuCase{"Stopped", AppProcess::Status::stopped(), true, false, false},
                    MenuCase{"Failed", AppProcess::Status::failed(1), true, false, false},
                    MenuCase{"Running", AppProcess::Status::running(), false, true, true},
                    MenuCase{"Stopping", AppProcess::Status::stopping(), false, false, false}),
    [](const testing::TestParamInfo<MenuCase>& param) { return std::string(param.param.name); });

TEST_F(UIFixture, TheContextMenuOpensOnlyAnAddressThatResolves)
{
    const AppEntry good = addApp(QStringLiteral("Web"), sleeper,
                                 QStringLiteral("http://localhost:${PORT}"), "PORT=5173\n");
    const AppEntry missing =
        addApp(QStringLiteral("Docs"), sleeper, QStringLiteral("http://localhost:${DOCS_PORT}"));
    AppListModel model(&store, &manager, &addresses);
    ASSERT_TRUE(waitUntil([&] {
        return model.resolution(good.id).has_value() && model.resolution(missing.id).has_value();
    }));
    const auto hasOpen = [&](const AppEntry& entry) {
        std::unique_ptr<QMenu> menu(AppContextMenu::build(context(), entry,
                                                          AppProcess::Status::stopped(),
                                                          model.resolution(entry.id), {}, nullptr));
        return menu->findChild<QAction*>(QStringLiteral("openAction")) != nullptr
               && menu->findChild<QMenu*>(QStringLiteral("openWithMenu")) != nullptr;
    };
    EXPECT_TRUE(hasOpen(good));
    EXPECT_FALSE(hasOpen(missing));
    EXPECT_EQ(model.resolution(good.id)->text, "http://localhost:5173");
    EXPECT_EQ(model.resolution(missing.id)->missing, QStringList{"DOCS_PORT"});
}

TEST_F(UIFixture, ARowsAddressFollowsItsEnvFile)
{
    const AppEntry web = addApp(QStringLiteral("Web"), sleeper,
                                QStringLiteral("http://localhost:${PORT}"), "PORT=5173\n");
    AppListModel model(&store, &manager, &addresses);
    ASSERT_TRUE(waitUntil([&] { return model.resolution(web.id).has_value(); }));
    EnvEditorModel* env = envEditors.model(
        web.id, {QStringLiteral(".env"), web.folder + QStringLiteral("/.env"), true});
    env->setValue(QStringLiteral("4000"), 0);
    ASSERT_TRUE(env->save(false).has_value());
    EXPECT_TRUE(
        waitUntil([&] { return model.resolution(web.id)->text == "http://localhost:4000"; }));
}

TEST_F(AppList, TheKeyboardOpensTheCurrentRowsMenu)
{
    clickRow(api.id);
    rows().setFocus();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    QCoreApplication::sendEvent(rows().viewport(), &event);
    QMenu* menu = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == "appContextMenu" && widget->isVisible())
                menu = static_cast<QMenu*>(widget);
        }
        return menu != nullptr;
    }));
    // The menu acts on the current row: "Elimina…" asks about it.
    menu->findChild<QAction*>(QStringLiteral("deleteAction"))->trigger();
    menu->close();
    ASSERT_EQ(prompter->pendingCount(), 1);
    EXPECT_EQ(prompter->asked().constLast().message, "Eliminare «Api Server»?");
    prompter->answer(0, QStringLiteral("Annulla"));
}

TEST_F(AppList, IconOnlyControlsSayWhatTheyAre)
{
    QAction* add = window->addAppAction();
    EXPECT_EQ(add->text(), "Aggiungi applicativo");
    EXPECT_EQ(add->toolTip(), "Aggiungi applicativo");
    QLineEdit* field = window->findChild<QLineEdit*>(QStringLiteral("filterField"));
    EXPECT_EQ(field->accessibleName(), "Filtra");
    EXPECT_EQ(field->placeholderText(), "Filtra");
    // From the filter, Tab reaches the list.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &rows());
    // The rows tell a screen reader each app and its status.
    EXPECT_EQ(rowOf(api.id).data(Qt::AccessibleTextRole).toString(), "Api Server, Fermo");
}

} // namespace
