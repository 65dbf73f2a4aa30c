#pragma once

#include "core/Prompter.h"

#include <QList>
#include <QObject>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

// Asks with a message box, never blocking the event loop: window-modal on the window the question
// is about while it is visible; a question about no window in particular (an agent's request, the
// quit) goes to the window the host names when that one is visible; otherwise application-modal.
// A box is only ever the child of a window that stays until the user closes it: asked from a
// popup or a tool panel, it goes to the lasting window that surface belongs to, else to the host's.
// Escape, or closing the box, dismisses the question.
class MessageBoxPrompter : public QObject, public Prompter
{
    Q_OBJECT

public:
    // host: the window for questions about no window in particular, or none; asked at every such
    // question.
    explicit MessageBoxPrompter(std::function<QWidget*()> host = {}, QObject* parent = nullptr);
    ~MessageBoxPrompter() override;

    QCoro::Task<PromptAnswer> ask(const Prompt& prompt) override;
    void dismiss(const Prompt& prompt) override;

    // The box of each question on screen now, oldest first.
    [[nodiscard]] QList<QMessageBox*> openBoxes() const;

    // The box a question is shown in, not yet shown. Each button carries its index in
    // prompt.buttons, whatever order the desktop lays them out in.
    [[nodiscard]] static QMessageBox* makeBox(const Prompt& prompt, QWidget* parent);
    // The index of the button the user chose in a finished box; none when it was dismissed.
    [[nodiscard]] static PromptAnswer answerOf(const QMessageBox* box);

Q_SIGNALS:
    // A question is on screen.
    void asked(QMessageBox* box);

private:
    // The answer of one question, and the task waiting for it.
    struct Waiting
    {
        std::optional<PromptAnswer> answer;
        std::coroutine_handle<> waiter;
    };
    struct OpenBox
    {
        QMessageBox* box;
        const Prompt* prompt;
        std::shared_ptr<Waiting> waiting;
    };
    static constexpr auto indexProperty = "promptIndex";

    [[nodiscard]] QWidget* windowFor(const Prompt& prompt) const;
    // The widget's window, or the nearest one it belongs to, that stays on screen until the user
    // closes it (a main window, a dialog); none for a passing surface of its own.
    [[nodiscard]] static QWidget* lastingWindow(QWidget* widget);
    void finish(QMessageBox* box, PromptAnswer answer, bool deleteBox);

    std::function<QWidget*()> m_host;
    QList<OpenBox> m_open;
};
