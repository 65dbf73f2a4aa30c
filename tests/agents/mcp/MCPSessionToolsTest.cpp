#include "MCPSessionHarness.h"
#include "TestEnvironment.h"

#include <QJsonArray>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

namespace {

QJsonObject callParams(const QString& name)
{
    return {{QStringLiteral("name"), name}, {QStringLiteral("arguments"), QJsonObject()}};
}

struct Counters
{
    int started = 0;
    int finished = 0;
};

// A tool handler that waits for `delay`, then answers its name. It counts the calls that started
// and finished in counters that it captures: the handler runs on a copy of itself, so they stay
// valid even when the session is gone.
MCPServerSession::ToolsCallHandler sleepingTool(std::chrono::milliseconds delay,
                                                std::shared_ptr<Counters> counters)
{
    return
        [delay, counters](const QString& name, const QJsonObject&) -> QCoro::Task<MCPToolResult> {
            ++counters->started;
            co_await QCoro::sleepFor(delay);
            ++counters->finished;
            co_return MCPToolResult{name, std::nullopt, false};
        };
}

QJsonObject slowCall(int id)
{
    return {{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
            {QStringLiteral("id"), id},
            {QStringLiteral("method"), QStringLiteral("tools/call")},
            {QStringLiteral("params"), callParams(QStringLiteral("slow"))}};
}

} // namespace

TEST(MCPSessionTools, SlowCallDoesNotHoldBackLaterMessages)
{
    MCPSessionHarness harness;
    auto counters = std::make_shared<Counters>();
    harness.session.setToolsCallHandler(sleepingTool(1500ms, counters));
    ASSERT_TRUE(harness.client.initialize());

    harness.client.send(slowCall(100));
    const auto pong = harness.client.request(101, QStringLiteral("ping"));
    ASSERT_TRUE(pong);
    EXPECT_EQ(counters->started, 1);
    EXPECT_EQ(counters->finished, 0) << "the ping was answered only after the slow call";

    const auto slow = harness.client.waitForResponse(100);
    ASSERT_TRUE(slow);
    EXPECT_EQ(resultText(*slow), QStringLiteral("slow"));
    EXPECT_EQ(counters->finished, 1);
}

TEST(MCPSessionTools, ConcurrentCallsAnswerWhenReadyPairedByID)
{
    MCPSessionHarness harness;
    harness.session.setToolsCallHandler(
        [](const QString& name, const QJsonObject& arguments) -> QCoro::Task<MCPToolResult> {
            co_await QCoro::sleepFor(
                std::chrono::milliseconds(arguments.value(QStringLiteral("ms")).toInt()));
            co_return MCPToolResult{name, std::nullopt, false};
        });
    ASSERT_TRUE(harness.client.initialize());
    const qsizetype before = harness.client.received().size();
    const auto call = [&](int id, const char* name, int ms) {
        harness.client.send({{QStringLiteral("jsonrpc"), QStringLiteral("2.0")},
                             {QStringLiteral("id"), id},
                             {QStringLiteral("method"), QStringLiteral("tools/call")},
                             {QStringLiteral("params"),
                              QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)},
                                          {QStringLiteral("arguments"),
                                           QJsonObject{{QStringLiteral("ms"), ms}}}}}});
    };
    call(1, "late", 800);
    call(2, "early", 0);
    ASSERT_TRUE(harness.client.waitForMessages(before + 2));
    const QList<QByteArray> answers = harness.client.received().mid(before);
    const QJsonObject first = QJsonDocument::fromJson(answers.at(0)).object();
    const QJsonObject second = QJsonDocument::fromJson(answers.at(1)).object();
    EXPECT_EQ(first.value(QStringLiteral("id")), QJsonValue(2));
    EXPECT_EQ(resultText(first), QStringLiteral("early"));
    EXPECT_EQ(second.value(QStringLiteral("id")), QJsonValue(1));
    EXPECT_EQ(resultText(second), QStringLiteral("late"));
}

TEST(MCPSessionTools, TransportClosingMidCallFinishesTheSessionAndDropsTheAnswer)
{
    MCPSessionHarness harness;
    auto counters = std::make_shared<Counters>();
    harness.session.setToolsCallHandler(sleepingTool(300ms, counters));
    ASSERT_TRUE(harness.client.initialize());
    bool sessionFinished = false;
    QObject::connect(&harness.session, &MCPServerSession::finished,
                     [&] { sessionFinished = true; });

    harness.client.send(slowCall(7));
    ASSERT_TRUE(waitUntil([&] { return counters->started == 1; }, 10000));
    const qsizetype before = harness.client.received().size();
    harness.ends.first->close();
    ASSERT_TRUE(waitUntil([&] { return sessionFinished; }, 10000));
    EXPECT_TRUE(harness.session.isFinished());
    ASSERT_TRUE(waitUntil([&] { return counters->finished == 1; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(harness.client.received().size(), before);
}

TEST(MCPSessionTools, SessionDeletedMidCallIsNoProblemForTheHandler)
{
    auto ends = MCPMemoryTransport::createPair();
    MCPTestClient client(ends.first.get());
    auto counters = std::make_shared<Counters>();
    auto session = std::make_unique<MCPServerSession>(
        MCPServerInfo{QStringLiteral("s"), QStringLiteral("1"), QStringLiteral("S"), {}});
    session->setToolsCallHandler(sleepingTool(200ms, counters));
    ASSERT_TRUE(session->start(ends.second.get()));
    ASSERT_TRUE(client.initialize());
    const qsizetype before = client.received().size();
    client.send(slowCall(1));
    ASSERT_TRUE(waitUntil([&] { return counters->started == 1; }, 10000));
    session.reset();
    ASSERT_TRUE(waitUntil([&] { return counters->finished == 1; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(client.received().size(), before);
}

TEST(MCPSessionTools, TransportDeletedEndsTheSession)
{
    auto ends = MCPMemoryTransport::createPair();
    MCPServerSession session(
        MCPServerInfo{QStringLiteral("s"), QStringLiteral("1"), QStringLiteral("S"), {}});
    ASSERT_TRUE(session.start(ends.second.get()));
    ends.second.reset();
    EXPECT_TRUE(session.isFinished());
    session.stop(); // harmless afterwards
}

TEST(MCPSessionTools, WaitForFinishedCompletesOnStopAndAtOnceAfterwards)
{
    MCPSessionHarness harness;
    bool done = false;
    harness.session.waitForFinished().then([&] { done = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(done);
    harness.session.stop();
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(harness.ends.second->isOpen());

    bool again = false;
    harness.session.waitForFinished().then([&] { again = true; });
    EXPECT_TRUE(again);
}

TEST(MCPSessionTools, StartRefusesAClosedTransportAndASecondStart)
{
    auto ends = MCPMemoryTransport::createPair();
    MCPServerSession session(MCPServerInfo{});
    ends.second->close();
    const auto closed = session.start(ends.second.get());
    ASSERT_FALSE(closed);
    EXPECT_EQ(closed.error().description(),
              QStringLiteral("The connection closed before the session could start."));

    auto other = MCPMemoryTransport::createPair();
    ASSERT_TRUE(session.start(other.second.get()));
    const auto again = session.start(other.second.get());
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind, MCPStartError::Kind::alreadyStarted);
}

TEST(MCPSessionTools, ThrowingHandlerGivesAnInternalError)
{
    MCPSessionHarness harness;
    harness.session.setToolsListHandler([]() -> QCoro::Task<QList<MCPToolDescriptor>> {
        co_await QCoro::sleepFor(1ms);
        throw std::runtime_error("catalogue unavailable");
    });
    ASSERT_TRUE(harness.client.initialize());
    const auto response = harness.client.request(5, QStringLiteral("tools/list"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->value(QStringLiteral("error")).toObject(),
              (QJsonObject{{QStringLiteral("code"), -32603},
                           {QStringLiteral("message"),
                            QStringLiteral("Internal error: catalogue unavailable")}}));
}

TEST(MCPSessionTools, MethodsWithoutAHandlerAreUnknown)
{
    auto ends = MCPMemoryTransport::createPair();
    MCPTestClient client(ends.first.get());
    MCPServerSession session(
        MCPServerInfo{QStringLiteral("s"), QStringLiteral("1"), QStringLiteral("S"), {}});
    ASSERT_TRUE(session.start(ends.second.get()));
    ASSERT_TRUE(client.initialize());
    const auto response = client.request(1, QStringLiteral("tools/list"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->value(QStringLiteral("error")).toObject().value(QStringLiteral("code")),
              QJsonValue(-32601));
}
