#include "AnsweringAsker.h"

#include <QCoreApplication>

#include <QCoro/QCoroSignal>

QCoro::Task<int> AnsweringAsker::ask(Question question)
{
    m_questions.append(question);
    if (!m_queued.isEmpty()) {
        Q_EMIT asked();
        co_return m_queued.takeFirst();
    }
    const quint64 number = ++m_lastNumber;
    m_waiting.append(number);
    Q_EMIT asked();
    while (true) {
        const auto [answeredNumber, index] = co_await qCoro(this, &AnsweringAsker::answered);
        if (answeredNumber == number)
            co_return index;
    }
}

void AnsweringAsker::dismiss(const void*)
{
    while (!m_waiting.isEmpty())
        answer(noAnswer);
}

void AnsweringAsker::answer(int index)
{
    if (m_waiting.isEmpty())
        return;
    Q_EMIT answered(m_waiting.takeFirst(), index);
    // The waiting question resumes through a queued call: deliver it now, so that the answer
    // has had its effect when this returns, as a click has once it is handled.
    QCoreApplication::sendPostedEvents();
}
