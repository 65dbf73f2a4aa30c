#include "ui/components/RunToggleButton.h"
#include "ui/dialogs/MessageBoxPrompter.h"
#include "ui/tray/TrayPanel.h"
#include "ui/tray/TrayPanelRow.h"

#include "TrayFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

struct QuestionCase
{
    const char* name;
    // A main window is on screen when the user starts the app from the tray.
    bool mainWindowShown;
    // The button the user picks: "Arresta quel processo", "Avvia comunque".
    int button;
};

// The user starts, from the tray's panel, an app whose port another process holds: the port
// guard's real question, in a real message box, asked by the program's real prompter.
class TrayPortQuestion : public TrayFixture, public testing::WithParamInterface<QuestionCase>
{
protected:
    TrayPortQuestion()
        : boxes(std::make_shared<MessageBoxPrompter>([this]() -> QWidget* { return window.get(); }))
        , boxGuard(&manager, &store, boxes)
    {}

    // The question on screen, found as the desktop sees it: among the top-level windows.
    [[nodiscard]] static QMessageBox* shownQuestion()
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* shown : windows) {
            auto* box = qobject_cast<QMessageBox*>(shown);
            if (box && box->isVisible() && box->objectName() == QStringLiteral("promptBox"))
                return box;
        }
        return nullptr;
    }

    [[nodiscard]] static bool passesWithAPassingSurface(const QWidget* box)
    {
        for (const QWidget* above = box->parentWidget(); above; above = above->parentWidget()) {
            if (above->windowType() == Qt::Popup || above->windowType() == Qt::Tool
                || qobject_cast<const TrayPanel*>(above))
                return true;
        }
        return false;
    }

    std::shared_ptr<MessageBoxPrompter> boxes;
    PortGuard boxGuard;
};

TEST_P(TrayPortQuestion, StaysOnScreenAndItsAnswerIsCarriedOut)
{
    const PortHolder holder(environment.root(), QStringLiteral("holder"));
    ASSERT_NE(holder.port(), 0);
    const AppEntry web = addApp(QStringLiteral("Web"), sleeper, localURL(holder.port()));
    if (GetParam().mainWindowShown)
        openWindow();
    UIContext trayContext = context();
    trayContext.portGuard = &boxGuard;
    startTray(trayContext, boxes);
    static_cast<void>(openPanel());
    ASSERT_EQ(panelRows().size(), 1);

    qRegisterMetaType<QMessageBox*>();
    QSignalSpy asked(boxes.get(), &MessageBoxPrompter::asked);
    QTest::mouseClick(panelRows().first()->findChild<RunToggleButton*>(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }, 10000));
    // Whatever becomes of the panel meanwhile, the question stays.
    QTest::qWait(300);
    QMessageBox* box = shownQuestion();
    ASSERT_NE(box, nullptr) << "the question went away unanswered";
    EXPECT_EQ(box->text(), QStringLiteral("La porta %1 è già usata da holder (PID %2)")
                               .arg(holder.port())
                               .arg(holder.pid()));
    EXPECT_FALSE(passesWithAPassingSurface(box));
    if (GetParam().mainWindowShown) {
        EXPECT_EQ(box->parentWidget(), window.get());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    } else {
        EXPECT_EQ(box->parentWidget(), nullptr);
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    }
    EXPECT_FALSE(manager.process(web.id)->isActive());

    auto* button =
        box->findChild<QPushButton*>(QStringLiteral("promptButton%1").arg(GetParam().button));
    ASSERT_NE(button, nullptr);
    button->click();
    if (GetParam().button == 0) {
        EXPECT_TRUE(waitUntil([&] { return holder.group().hasExited(); }, 10000));
    }
    EXPECT_TRUE(waitUntilReady(*manager.process(web.id)));
}

INSTANTIATE_TEST_SUITE_P(Answers, TrayPortQuestion,
                         testing::Values(QuestionCase{"StartAnywayOnTheMainWindow", true, 1},
                                         QuestionCase{"StopTheHolderWithoutAWindow", false, 0}),
                         [](const testing::TestParamInfo<QuestionCase>& param) {
                             return std::string(param.param.name);
                         });

} // namespace
