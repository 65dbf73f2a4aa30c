/*
 * Drives MessageBoxAsker through real QMessageBox widgets shown over a test host window. Each
 * question resolves a coroutine with the index of the chosen button, or with
 * QuestionAsker::noAnswer when the box is dismissed by tag or deleted. The fixture's host lambda
 * decides the parent: while hostShown is true the box is window-modal on host, otherwise it has no
 * parent and is application-modal. Each test starts a coroutine through collect, waits in shownBox
 * for exactly one open box, acts on it with clicks or keys, then polls until the optional answer
 * is filled. The last test routes a confirmation request through ConfirmationQuestions to check
 * its text, its buttons and its bool answers.
 */
#include "ui/dialogs/MessageBoxAsker.h"
#include "ui/dialogs/ConfirmationQuestions.h"
#include "ui/dialogs/UnsavedEnvQuestions.h"

#include "TestEnvironment.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Starts the asker's task and writes its result into *answer when the coroutine resumes. The tests
// never await it: they keep the returned task in a local and poll answer through waitUntil, so
// answer must stay alive until it is set.
QCoro::Task<> collect(QuestionAsker& asker, Question question, std::optional<int>* answer)
{
    QCoro::Task<int> asking = asker.ask(std::move(question));
    *answer = co_await std::move(asking);
}

// The request is passed by pointer, so it must outlive the confirmation. The test passes a const
// local that lives through both confirmations.
QCoro::Task<> collectConfirmation(MCPConfirmer& confirmer, const MCPConfirmation* request,
                                  std::optional<bool>* answer)
{
    QCoro::Task<bool> confirming = confirmer.confirm(*request);
    *answer = co_await std::move(confirming);
}

// The buttons come in accept, destructive, cancel order, so indices 0, 1 and 2 map to those roles.
// The Escape test relies on the cancel button being index 2.
Question threeButtons()
{
    Question question;
    question.message = QStringLiteral("Salvare?");
    question.informativeText = QStringLiteral("Ci sono modifiche.");
    question.buttons = {{QStringLiteral("Salva"), Question::Button::Role::accept},
                        {QStringLiteral("Non salvare"), Question::Button::Role::destructive},
                        {QStringLiteral("Annulla"), Question::Button::Role::cancel}};
    return question;
}

class MessageBoxes : public testing::Test
{
protected:
    QMainWindow host;
    bool hostShown = true;
    // The lambda is called when a box is shown, so setting hostShown before asking switches
    // between a box parented to host and one with no parent. Declared after host, so it is
    // destroyed before host.
    MessageBoxAsker asker{[this]() -> QWidget* { return hostShown ? &host : nullptr; }};

    // The window-modal checks expect the box to sit over a window that is actually exposed, so
    // SetUp waits for that.
    void SetUp() override
    {
        host.resize(400, 300);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }

    // Waits until the asker reports exactly one open box and returns it. If the wait times out the
    // EXPECT fails and value(0) yields nullptr.
    QMessageBox* shownBox()
    {
        EXPECT_TRUE(waitUntil([&] { return asker.openBoxes().size() == 1; }));
        return asker.openBoxes().value(0);
    }
};

// name becomes the test-name suffix; button is both the index clicked and the answer expected.
struct ClickCase
{
    const char* name;
    int button;
};

class MessageBoxClicks : public MessageBoxes, public testing::WithParamInterface<ClickCase>
{
};

// Clicks the button whose object name is questionButton plus its index. The asker forgets the box
// as soon as it is answered, while the widget itself is only scheduled for deletion.
TEST_P(MessageBoxClicks, AnswerTheIndexOfTheButton)
{
    std::optional<int> answer;
    auto task = collect(asker, threeButtons(), &answer);
    QMessageBox* box = shownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->parentWidget(), &host);
    EXPECT_EQ(box->text(), "Salvare?");
    EXPECT_EQ(box->informativeText(), "Ci sono modifiche.");
    auto* button =
        box->findChild<QPushButton*>(QStringLiteral("questionButton%1").arg(GetParam().button));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, GetParam().button);
    EXPECT_TRUE(asker.openBoxes().isEmpty());
    // The box goes once the event loop deletes what was left for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(host.findChildren<QMessageBox*>().isEmpty());
}

// One case per role: First, Destructive and Cancel, each naming its test by its name field.
INSTANTIATE_TEST_SUITE_P(Buttons, MessageBoxClicks,
                         testing::Values(ClickCase{"First", 0}, ClickCase{"Destructive", 1},
                                         ClickCase{"Cancel", 2}),
                         [](const testing::TestParamInfo<ClickCase>& param) {
                             return std::string(param.param.name);
                         });

// The same question is asked twice in a row. Escape picks the cancel-role button, index 2,
// whatever defaultButton says; Return picks defaultButton, here 1.
TEST_F(MessageBoxes, EscapeChoosesTheCancelButtonAndReturnTheDefault)
{
    Question question = threeButtons();
    question.defaultButton = 1;
    std::optional<int> escaped;
    auto first = collect(asker, question, &escaped);
    QTest::keyClick(shownBox(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return escaped.has_value(); }));
    EXPECT_EQ(escaped, 2);

    std::optional<int> returned;
    auto second = collect(asker, question, &returned);
    QTest::keyClick(shownBox(), Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return returned.has_value(); }));
    EXPECT_EQ(returned, 1);
}

// With hostShown false the lambda returns nullptr, so the box has no parent and falls back to
// application modality.
TEST_F(MessageBoxes, WithoutAVisibleWindowTheQuestionIsApplicationModal)
{
    hostShown = false;
    std::optional<int> answer;
    auto task = collect(asker, threeButtons(), &answer);
    QMessageBox* box = shownBox();
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box->parentWidget(), nullptr);
    box->findChild<QPushButton*>(QStringLiteral("questionButton0"))->click();
    EXPECT_TRUE(waitUntil([&] { return answer == 0; }));
}

// The first question carries a local int's address as its tag, and dismiss(&tag) closes that box
// with noAnswer. The second box is deleted outright, which also resolves noAnswer rather than
// leaving the coroutine waiting.
TEST_F(MessageBoxes, ADismissedOrDestroyedQuestionHasNoAnswer)
{
    int tag = 0;
    Question tagged = threeButtons();
    tagged.tag = &tag;
    std::optional<int> dismissed;
    auto first = collect(asker, tagged, &dismissed);
    shownBox();
    asker.dismiss(&tag);
    EXPECT_TRUE(waitUntil([&] { return dismissed.has_value(); }));
    EXPECT_EQ(dismissed, QuestionAsker::noAnswer);
    EXPECT_TRUE(asker.openBoxes().isEmpty());

    std::optional<int> destroyed;
    auto second = collect(asker, threeButtons(), &destroyed);
    delete shownBox();
    EXPECT_TRUE(waitUntil([&] { return destroyed.has_value(); }));
    EXPECT_EQ(destroyed, QuestionAsker::noAnswer);
}

// ConfirmationQuestions builds the question from the request. The text joins the requester and the
// action; the informative text adds a 60-second notice after a blank line; button 0 takes the
// request's label and button 1 is the refusal. Escape answers false, and dismiss(request) on a
// pending request also answers false and leaves no box open.
TEST_F(MessageBoxes, AnAgentsRequestReadsAsTheGateWantsAndIsTakenAwayOnExpiry)
{
    ConfirmationQuestions confirmer(asker);
    const MCPConfirmation request{QStringLiteral("Claude Code"),
                                  QStringLiteral("avviare «web»"),
                                  {QStringLiteral("Comando: npm run dev")},
                                  QStringLiteral("Avvia")};
    std::optional<bool> allowed;
    auto first = collectConfirmation(confirmer, &request, &allowed);
    QMessageBox* box = shownBox();
    EXPECT_EQ(box->text(), "«Claude Code» vuole avviare «web»");
    EXPECT_EQ(
        box->informativeText(),
        "Comando: npm run dev\n\nSenza risposta entro 60 secondi la richiesta viene rifiutata.");
    EXPECT_EQ(box->findChild<QPushButton*>(QStringLiteral("questionButton0"))->text(), "Avvia");
    EXPECT_EQ(box->findChild<QPushButton*>(QStringLiteral("questionButton1"))->text(), "Rifiuta");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return allowed.has_value(); }));
    EXPECT_EQ(allowed, false);

    std::optional<bool> expired;
    auto second = collectConfirmation(confirmer, &request, &expired);
    shownBox();
    confirmer.dismiss(request);
    EXPECT_TRUE(waitUntil([&] { return expired.has_value(); }));
    EXPECT_EQ(expired, false);
    EXPECT_TRUE(asker.openBoxes().isEmpty());
}

} // namespace
