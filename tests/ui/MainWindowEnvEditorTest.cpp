#include "env/EnvEditorModel.h"
#include "ui/detail/AppDetailView.h"
#include "ui/envedit/EnvEditorView.h"
#include "ui/envedit/EnvTable.h"
#include "ui/envedit/EnvTableModel.h"
#include "ui/main/MainWindowParts.h"

#include "UIFixture.h"

#include <QStackedWidget>

namespace {

class MainWindowEnvEditor : public UIFixture
{
protected:
    // The pane on screen; a replaced one may still wait for its deletion.
    AppDetailView* shownDetail()
    {
        auto* stack = window->findChild<QStackedWidget*>(QStringLiteral("detailStack"));
        return stack ? qobject_cast<AppDetailView*>(stack->currentWidget()) : nullptr;
    }
};

// The selected app's detail pane offers its .env files in the "Ambiente" tab, through the
// registry's sessions, with questions about the main window.
TEST_F(MainWindowEnvEditor, SelectingAnAppShowsItsVariablesInTheEnvironmentTab)
{
    const AppEntry web =
        addApp(QStringLiteral("Web"), sleeper, std::nullopt, "PORT=3000\nHOST=localhost\n");
    const AppEntry api = addApp(QStringLiteral("Api"), sleeper, std::nullopt, "TOKEN=abc\n");
    openWindow(MainWindowParts::standard(context()));

    clickRow(web.id);
    auto* detail = shownDetail();
    ASSERT_NE(detail, nullptr);
    auto* editor = qobject_cast<EnvEditorView*>(detail->environmentEditor());
    ASSERT_NE(editor, nullptr);
    auto* slot = detail->findChild<QWidget*>(QStringLiteral("environmentEditorSlot"));
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->isAncestorOf(editor));
    detail->setBottomTab(AppDetailView::BottomTab::environment);
    EXPECT_TRUE(editor->isVisible());
    const EnvTableModel& rows = editor->table().model();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.key(0), "PORT");
    EXPECT_EQ(rows.value(0), "3000");
    EXPECT_EQ(rows.key(1), "HOST");
    // The registry's own session: an edit elsewhere is the editor's edit.
    EXPECT_EQ(editor->session(), envEditors.existingModel(web.folder + QStringLiteral("/.env")));

    // An unsaved edit there is what the window asks about before the selection moves.
    editor->session()->setValue(QStringLiteral("4000"), 0);
    clickRow(api.id);
    ASSERT_EQ(prompter->pendingCount(), 1);
    prompter->answer(0, QStringLiteral("Non salvare"));
    detail = shownDetail();
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->entry().id, api.id);
    editor = qobject_cast<EnvEditorView*>(detail->environmentEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->table().model().rowCount(), 1);
    EXPECT_EQ(editor->table().model().key(0), "TOKEN");
}

} // namespace
