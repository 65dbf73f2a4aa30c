#include "ScriptedAsker.h"

#include "TestEnvironment.h"

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

ScriptedAsker::ScriptedAsker(QList<int> answers)
    : m_answers(std::move(answers))
{}

QCoro::Task<int> ScriptedAsker::ask(Question question)
{
    m_asked.append(std::move(question));
    if (!m_answers.isEmpty())
        co_return m_answers.takeFirst();
    ++m_waiting;
    auto answer = qCoro(this, &ScriptedAsker::answered);
    const int index = co_await std::move(answer);
    ++m_resumed;
    co_return index;
}

void ScriptedAsker::dismiss(const void*)
{
    answer(noAnswer);
}

void ScriptedAsker::answer(int index)
{
    if (m_waiting == 0)
        return;
    --m_waiting;
    // The signal resumes the question on the event loop's next turn; by the end of this call
    // everything that waited for the answer has run.
    const int before = m_resumed;
    Q_EMIT answered(index);
    EXPECT_TRUE(waitUntil([&] { return m_resumed > before; }));
}
