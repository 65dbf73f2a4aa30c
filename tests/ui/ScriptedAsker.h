#pragma once

#include "ui/dialogs/QuestionAsker.h"

#include <QList>
#include <QObject>

// Answers questions for a test: from answers given in advance, or, when none is left, as soon as
// the test calls answer(). Records every question.
class ScriptedAsker : public QObject, public QuestionAsker
{
    Q_OBJECT

public:
    explicit ScriptedAsker(QList<int> answers = {});

    QCoro::Task<int> ask(Question question) override;
    void dismiss(const void* tag) override;

    [[nodiscard]] const QList<Question>& asked() const { return m_asked; }
    // Questions waiting for answer().
    [[nodiscard]] int waiting() const { return m_waiting; }
    // Answers the oldest waiting question, and returns once whoever asked has its answer.
    void answer(int index);

Q_SIGNALS:
    void answered(int index);

private:
    QList<int> m_answers;
    QList<Question> m_asked;
    int m_waiting = 0;
    int m_resumed = 0;
};
