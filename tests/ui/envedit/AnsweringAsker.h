#pragma once

#include "ui/dialogs/QuestionAsker.h"

#include <QList>
#include <QObject>

// The user of a test: records every question and answers it when the test says, so that a test
// can look at the window while a question is on screen. Answers queued beforehand are given at
// once.
class AnsweringAsker : public QObject, public QuestionAsker
{
    Q_OBJECT

public:
    QCoro::Task<int> ask(Question question) override;
    void dismiss(const void* tag) override;

    [[nodiscard]] const QList<Question>& questions() const { return m_questions; }
    // Questions asked and not answered yet.
    [[nodiscard]] int waiting() const { return static_cast<int>(m_waiting.size()); }
    // Answers the oldest waiting question with the button at that index (or noAnswer).
    void answer(int index);
    // The next question is answered with this button as soon as it is asked.
    void answerNext(int index) { m_queued.append(index); }

Q_SIGNALS:
    void asked();
    // Internal: the question with that number has its answer.
    void answered(quint64 number, int index);

private:
    QList<Question> m_questions;
    QList<quint64> m_waiting;
    QList<int> m_queued;
    quint64 m_lastNumber = 0;
};
