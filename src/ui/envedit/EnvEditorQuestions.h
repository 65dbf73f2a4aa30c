#pragma once

#include "ui/dialogs/Question.h"

#include <QCoro/QCoroTask>

#include <QString>

class QuestionAsker;

// Every question the .env editor puts to the user, in one place: whether to save before showing
// another file, what to do about a file another program changed, and why a save or an opening
// failed.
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

    // The asker must outlive this object.
    explicit EnvEditorQuestions(QuestionAsker& asker);

    // Closing the dialog without a button cancels.
    [[nodiscard]] QCoro::Task<UnsavedAnswer> askUnsaved(QString fileName);
    // fileName: the file's name as shown, or empty for none.
    [[nodiscard]] QCoro::Task<ConflictAnswer> askConflict(QString fileName);
    [[nodiscard]] QCoro::Task<> tellSaveFailed(QString message);
    [[nodiscard]] QCoro::Task<> tellOpenFailed(QString reason);

    [[nodiscard]] static Question unsavedQuestion(const QString& fileName);
    [[nodiscard]] static Question conflictQuestion(const QString& fileName);
    [[nodiscard]] static Question saveFailedQuestion(const QString& message);
    [[nodiscard]] static Question openFailedQuestion(const QString& reason);

private:
    QuestionAsker& m_asker;
};
