#pragma once

#include "core/Prompter.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

// Every question the .env editor puts to the user, in one place: whether to save before showing
// another file, what to do about a file another program changed, and why a save or an opening
// failed. Each question is about the editor's window.
class EnvEditorQuestions
{
public:
    enum class UnsavedAnswer
    {
        save,
        discard,
        cancel
    };

    enum class ConflictAnswer
    {
        reload,
        overwrite,
        cancel
    };

    // The prompter must outlive this object; `window` is the editor the questions are about.
    EnvEditorQuestions(Prompter& prompter, QWidget* window);

    // Closing the dialog without a button cancels.
    [[nodiscard]] QCoro::Task<UnsavedAnswer> askUnsaved(QString fileName);
    // fileName: the file's name as shown, or empty for none.
    [[nodiscard]] QCoro::Task<ConflictAnswer> askConflict(QString fileName);
    [[nodiscard]] QCoro::Task<> tellSaveFailed(QString message);
    [[nodiscard]] QCoro::Task<> tellOpenFailed(QString reason);

    // Takes every question still on screen back, each ending as if closed without a button.
    void dismissAll();

    [[nodiscard]] static Prompt unsavedPrompt(const QString& fileName);
    [[nodiscard]] static Prompt conflictPrompt(const QString& fileName);
    [[nodiscard]] static Prompt saveFailedPrompt(const QString& message);
    [[nodiscard]] static Prompt openFailedPrompt(const QString& reason);

private:
    // Asks `prompt` about the window; the answer's button index, or none when dismissed.
    [[nodiscard]] QCoro::Task<PromptAnswer> ask(Prompt prompt);

    Prompter& m_prompter;
    QPointer<QWidget> m_window;
    // The questions on screen, each alive in the frame of the task asking it.
    std::shared_ptr<QList<const Prompt*>> m_open = std::make_shared<QList<const Prompt*>>();
};
