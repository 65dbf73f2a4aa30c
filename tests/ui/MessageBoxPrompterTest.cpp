/*
 * Tests MessageBoxPrompter, which shows each Prompt as a QMessageBox and resolves a PromptAnswer.
 * A click or Return gives the button's index; Escape, closing, dismiss or deleting the box give an
 * empty PromptAnswer. Parenting is checked case by case: a prompt's own shown window comes first,
 * a popup or tool surface defers to the main window it belongs to, and otherwise the fixture's
 * host is used, or no parent with application modality. The last test runs the real
 * MCPConfirmationGate over the shared prompter, first with a 60-second timeout and then with a 200
 * ms one.
 */
#include "ui/dialogs/MessageBoxPrompter.h"

#include "agents/MCPConfirmationGate.h"

#include "TestEnvironment.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

// The caller keeps the prompt alive until the answer, as the prompter requires.
QCoro::Task<> collect(Prompter& prompter, const Prompt& prompt, std::optional<PromptAnswer>* answer)
{
    QCoro::Task<PromptAnswer> asking = prompter.ask(prompt);
    *answer = co_await std::move(asking);
}

// Unlike collect, the request is taken by value, so the coroutine frame owns its own copy and the
// test's request need not outlive the gate's question.
QCoro::Task<> collectConfirmation(MCPConfirmationGate& gate, MCPConfirmation request,
                                  std::optional<MCPConfirmationGate::Answer>* answer)
{
    QCoro::Task<MCPConfirmationGate::Answer> asking = gate.ask(std::move(request));
    *answer = co_await std::move(asking);
}

// What a question that ended without a button answers.
const std::optional<PromptAnswer> dismissal{PromptAnswer()};

// Button 1 is marked destructive. window is the widget the prompt is about; nullptr means the
// prompt concerns no particular window.
Prompt threeButtons(QObject* window)
{
    Prompt prompt(
        QStringLiteral("Salvare?"), QStringLiteral("Ci sono modifiche."),
        {QStringLiteral("Salva"), QStringLiteral("Non salvare"), QStringLiteral("Annulla")});
    prompt.destructiveButton = 1;
    prompt.window = window;
    return prompt;
}

// window stands for the window a prompt is about, and host for the fallback the prompter's lambda
// returns while hostShown is true. Keeping them apart lets each test tell which one the box landed
// on.
class MessageBoxes : public testing::Test
{
protected:
    QMainWindow window;
    QMainWindow host;
    bool hostShown = true;
    std::shared_ptr<MessageBoxPrompter> prompter = std::make_shared<MessageBoxPrompter>(
        [this]() -> QWidget* { return hostShown ? &host : nullptr; });

    // Both windows are shown and exposed first, because the modality cases treat a hidden window
    // as unfit for parenting and hide one on purpose.
    void SetUp() override
    {
        for (QMainWindow* shown : {&window, &host}) {
            shown->resize(400, 300);
            shown->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        }
    }

    // Waits until the prompter has exactly one open box and returns it. If the list stays empty,
    // value(0) returns nullptr.
    QMessageBox* shownBox()
    {
        EXPECT_TRUE(waitUntil([&] { return prompter->openBoxes().size() == 1; }));
        return prompter->openBoxes().value(0);
    }

    // Buttons are found by object name promptButton plus index, so index 1 is the destructive
    // button of threeButtons.
    QPushButton* button(QMessageBox* box, int index)
    {
        return box->findChild<QPushButton*>(QStringLiteral("promptButton%1").arg(index));
    }
};

struct ClickCase
{
    const char* name;
    int button;
};

class MessageBoxClicks : public MessageBoxes, public testing::WithParamInterface<ClickCase>
{
};

// Besides the clicked index, this checks that the box is window-modal on the prompt's window
// rather than on host, and that index 1 got QMessageBox::DestructiveRole.
TEST_P(MessageBoxClicks, AnswerTheIndexOfTheButton)
{
    const Prompt prompt = threeButtons(&window);
    std::optional<PromptAnswer> answer;
    auto task = collect(*prompter, prompt, &answer);
    QMessageBox* box = shownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->parentWidget(), &window);
    EXPECT_EQ(box->text(), "Salvare?");
    EXPECT_EQ(box->informativeText(), "Ci sono modifiche.");
    EXPECT_EQ(box->buttonRole(button(box, 1)), QMessageBox::DestructiveRole);
    ASSERT_NE(button(box, GetParam().button), nullptr);
    button(box, GetParam().button)->click();
    EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, PromptAnswer(GetParam().button));
    EXPECT_TRUE(prompter->openBoxes().isEmpty());
    // The box goes once the event loop deletes what was left for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.findChildren<QMessageBox*>().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, MessageBoxClicks,
                         testing::Values(ClickCase{"First", 0}, ClickCase{"Destructive", 1},
                                         ClickCase{"Last", 2}),
                         [](const testing::TestParamInfo<ClickCase>& param) {
                             return std::string(param.param.name);
                         });

// Even with defaultButton set to 2, both Escape and close() yield the empty PromptAnswer. Only
// Return chooses the default, answering PromptAnswer(2). This differs from the asker, where Escape
// chose the cancel button.
TEST_F(MessageBoxes, EscapeAndClosingDismissAndReturnChoosesTheDefault)
{
    Prompt prompt = threeButtons(&window);
    prompt.defaultButton = 2;
    std::optional<PromptAnswer> escaped;
    auto first = collect(*prompter, prompt, &escaped);
    QTest::keyClick(shownBox(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return escaped.has_value(); }));
    EXPECT_EQ(escaped, dismissal);

    std::optional<PromptAnswer> closed;
    auto second = collect(*prompter, prompt, &closed);
    shownBox()->close();
    EXPECT_TRUE(waitUntil([&] { return closed.has_value(); }));
    EXPECT_EQ(closed, dismissal);

    std::optional<PromptAnswer> returned;
    auto third = collect(*prompter, prompt, &returned);
    QTest::keyClick(shownBox(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return returned.has_value(); }));
    EXPECT_EQ(returned, PromptAnswer(2));
}

// windowShown false hides window before asking; hostShown feeds the fixture's lambda.
struct ModalityCase
{
    const char* name;
    // The question is about the window (else about none in particular).
    bool aboutWindow;
    bool windowShown;
    bool hostShown;
    // Which window the box is modal on; none: application-modal.
    enum Target
    {
        window,
        host,
        none
    } modalOn;
};

class MessageBoxModality : public MessageBoxes, public testing::WithParamInterface<ModalityCase>
{
};

// The expected parent is taken from modalOn. The box must be window-modal exactly when a parent is
// expected, and application-modal otherwise.
TEST_P(MessageBoxModality, TheBoxIsModalOnTheWindowItIsAbout)
{
    const ModalityCase& c = GetParam();
    if (!c.windowShown)
        window.hide();
    hostShown = c.hostShown;
    const Prompt prompt = threeButtons(c.aboutWindow ? &window : nullptr);
    std::optional<PromptAnswer> answer;
    auto task = collect(*prompter, prompt, &answer);
    QMessageBox* box = shownBox();
    ASSERT_NE(box, nullptr);
    QWidget* expected = c.modalOn == ModalityCase::window ? &window
                        : c.modalOn == ModalityCase::host ? &host
                                                          : nullptr;
    EXPECT_EQ(box->parentWidget(), expected);
    EXPECT_EQ(box->windowModality(), expected ? Qt::WindowModal : Qt::ApplicationModal);
    button(box, 0)->click();
    EXPECT_TRUE(waitUntil([&] { return answer == PromptAnswer(0); }));
}

// A prompt about a hidden window does not fall back to host even while host is shown:
// ItsWindowClosed expects none. A prompt about no window goes to host when host is shown, and to
// none when hostShown is false.
INSTANTIATE_TEST_SUITE_P(
    Windows, MessageBoxModality,
    testing::Values(ModalityCase{"OnItsWindow", true, true, true, ModalityCase::window},
                    ModalityCase{"ItsWindowClosed", true, false, true, ModalityCase::none},
                    ModalityCase{"NoWindowGoesToTheHost", false, true, true, ModalityCase::host},
                    ModalityCase{"NoWindowAndNoHost", false, true, false, ModalityCase::none}),
    [](const testing::TestParamInfo<ModalityCase>& param) {
        return std::string(param.param.name);
    });

// type is the window flag the surface is created with, Qt::Popup or Qt::Tool in the cases below.
struct PassingSurfaceCase
{
    const char* name;
    Qt::WindowType type;
    // The surface belongs to the main window (else it stands alone, as the tray's panel does).
    bool ofWindow;
    bool hostShown;
    ModalityCase::Target modalOn;
};

class MessageBoxFromPassingSurface : public MessageBoxes,
                                     public testing::WithParamInterface<PassingSurfaceCase>
{
};

// A popup or a tool panel closes as soon as the box takes the focus: the box never becomes its
// child, or it would go with it unanswered.
TEST_P(MessageBoxFromPassingSurface, TheBoxGoesToALastingWindow)
{
    const PassingSurfaceCase& c = GetParam();
    hostShown = c.hostShown;
    // The surface is a local, parented to window when ofWindow is true, so it is destroyed at the
    // end of the test before the fixture's windows.
    QWidget surface(c.ofWindow ? &window : nullptr, c.type);
    surface.resize(200, 100);
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    // The prompt names a child of the surface, not the surface itself. The expected parent
    // therefore depends on looking past inside to the surface that holds it.
    QWidget* inside = new QWidget(&surface);
    const Prompt prompt = threeButtons(inside);
    std::optional<PromptAnswer> answer;
    auto task = collect(*prompter, prompt, &answer);
    QMessageBox* box = shownBox();
    ASSERT_NE(box, nullptr);
    QWidget* expected = c.modalOn == ModalityCase::window ? &window
                        : c.modalOn == ModalityCase::host ? &host
                                                          : nullptr;
    EXPECT_EQ(box->parentWidget(), expected);
    EXPECT_EQ(box->windowModality(), expected ? Qt::WindowModal : Qt::ApplicationModal);
    button(box, 0)->click();
    EXPECT_TRUE(waitUntil([&] { return answer == PromptAnswer(0); }));
}

// A popup or tool panel of the window sends the box to window. Lone surfaces send it to host, or
// to no parent when hostShown is false.
INSTANTIATE_TEST_SUITE_P(
    Surfaces, MessageBoxFromPassingSurface,
    testing::Values(
        PassingSurfaceCase{"PopupOfTheWindow", Qt::Popup, true, true, ModalityCase::window},
        PassingSurfaceCase{"ToolPanelOfTheWindow", Qt::Tool, true, true, ModalityCase::window},
        PassingSurfaceCase{"LonePopupGoesToTheHost", Qt::Popup, false, true, ModalityCase::host},
        PassingSurfaceCase{"LoneToolPanelGoesToTheHost", Qt::Tool, false, true, ModalityCase::host},
        PassingSurfaceCase{"LonePopupWithoutAHost", Qt::Popup, false, false, ModalityCase::none}),
    [](const testing::TestParamInfo<PassingSurfaceCase>& param) {
        return std::string(param.param.name);
    });

TEST_F(MessageBoxes, ADismissedOrDestroyedQuestionHasNoAnswer)
{
    // Two equal questions, told apart by their addresses.
    const Prompt prompt = threeButtons(&window);
    // Both prompts stay alive as locals until their answers arrive, as collect requires.
    const Prompt twin = prompt;
    std::optional<PromptAnswer> dismissed;
    auto first = collect(*prompter, prompt, &dismissed);
    shownBox();
    std::optional<PromptAnswer> destroyed;
    auto second = collect(*prompter, twin, &destroyed);
    ASSERT_TRUE(waitUntil([&] { return prompter->openBoxes().size() == 2; }));
    QMessageBox* twinBox = prompter->openBoxes().at(1);

    // dismiss(prompt) resolves only the first question. Its equal twin stays open as the only box,
    // and its answer remains unset.
    prompter->dismiss(prompt);
    EXPECT_TRUE(waitUntil([&] { return dismissed.has_value(); }));
    EXPECT_EQ(dismissed, dismissal);
    EXPECT_EQ(prompter->openBoxes(), QList<QMessageBox*>{twinBox});
    EXPECT_FALSE(destroyed.has_value());

    // Deleting the box widget directly also resolves its question with the empty answer and
    // removes it from openBoxes.
    delete twinBox;
    EXPECT_TRUE(waitUntil([&] { return destroyed.has_value(); }));
    EXPECT_EQ(destroyed, dismissal);
    EXPECT_TRUE(prompter->openBoxes().isEmpty());
}

// The gate's own question, put through the real gate: shown on the visible main window, denied
// by Escape, and taken away when its time is up.
TEST_F(MessageBoxes, AnAgentsRequestIsShownDeniedAndTakenAwayOnExpiry)
{
    const MCPConfirmation request{QStringLiteral("Claude Code"),
                                  QStringLiteral("avviare «web»"),
                                  {QStringLiteral("Comando: npm run dev")},
                                  QStringLiteral("Avvia")};
    // With a 60-second limit the gate's box lands on host, the fixture's fallback, and its
    // informative text states that limit. Escape maps to Answer::denied.
    MCPConfirmationGate gate(prompter, std::chrono::seconds(60));
    std::optional<MCPConfirmationGate::Answer> denied;
    auto first = collectConfirmation(gate, request, &denied);
    QMessageBox* box = shownBox();
    EXPECT_EQ(box->parentWidget(), &host);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->text(), "«Claude Code» vuole avviare «web»");
    EXPECT_EQ(
        box->informativeText(),
        "Comando: npm run dev\n\nSenza risposta entro 60 secondi la richiesta viene rifiutata.");
    EXPECT_EQ(button(box, 0)->text(), "Avvia");
    EXPECT_EQ(button(box, 1)->text(), "Rifiuta");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return denied.has_value(); }));
    EXPECT_EQ(denied, MCPConfirmationGate::Answer::denied);

    // With a 200 ms limit the unanswered question resolves to Answer::expired on its own. Removing
    // the box is waited for separately, because it may only follow the answer.
    MCPConfirmationGate hurried(prompter, std::chrono::milliseconds(200));
    std::optional<MCPConfirmationGate::Answer> expired;
    auto second = collectConfirmation(hurried, request, &expired);
    shownBox();
    EXPECT_TRUE(waitUntil([&] { return expired.has_value(); }));
    EXPECT_EQ(expired, MCPConfirmationGate::Answer::expired);
    EXPECT_TRUE(waitUntil([&] { return prompter->openBoxes().isEmpty(); }));
}

} // namespace
