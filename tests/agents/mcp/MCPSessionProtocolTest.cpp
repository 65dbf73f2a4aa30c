#include "MCPSessionHarness.h"
#include "agents/mcp/JSONRPCResponse.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

struct ProtocolCase
{
    const char* name;
    bool initialized; // run after a completed handshake
    QByteArray input;
    QByteArray expected; // empty: no answer at all
};

void PrintTo(const ProtocolCase& c, std::ostream* os)
{
    *os << c.name << ": " << c.input.left(200).constData();
}

QByteArray initializeWith(const char* version,
                          const char* client = "\"name\":\"c\",\"version\":\"1\"")
{
    return QByteArray(
               R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":)")
           + version + R"(,"capabilities":{},"clientInfo":{)" + client + "}}}";
}

QByteArray initializeResult(const char* version)
{
    return QByteArray(R"({"jsonrpc":"2.0","id":1,"result":{"protocolVersion":")") + version
           + R"(","capabilities":{"tools":{"listChanged":false}},)"
             R"("serverInfo":{"name":"orvane-deploy","version":"9.9","title":"Orvane Deploy"},)"
             R"("instructions":"Use list_apps first."}})";
}

QByteArray error(const char* id, int code, const char* message)
{
    return QByteArray(R"({"jsonrpc":"2.0","id":)") + id + R"(,"error":{"code":)"
           + QByteArray::number(code) + R"(,"message":")" + message + "\"}}";
}

const ProtocolCase cases[] = {
    // The handshake and version negotiation.
    {"initialize 2025-11-25", false, initializeWith("\"2025-11-25\""),
     initializeResult("2025-11-25")},
    {"initialize 2025-06-18", false, initializeWith("\"2025-06-18\""),
     initializeResult("2025-06-18")},
    {"initialize 2025-03-26", false, initializeWith("\"2025-03-26\""),
     initializeResult("2025-03-26")},
    {"initialize 2024-11-05", false, initializeWith("\"2024-11-05\""),
     initializeResult("2024-11-05")},
    {"unknown version gets the newest", false, initializeWith("\"1999-01-01\""),
     initializeResult("2025-11-25")},
    {"hook refusal", false, initializeWith("\"2025-06-18\"", R"("name":"refused","version":"1")"),
     error("1", -32603, "Agents are off.")},
    {"second initialize", true, initializeWith("\"2025-06-18\""),
     error("1", -32600, "Invalid Request: the session is already initialized")},
    {"version not a string", false, initializeWith("20250618"),
     error("1", -32602, "Invalid params: protocolVersion must be a string")},
    {"no clientInfo", false,
     R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{}}})",
     error("1", -32602, "Invalid params: clientInfo must be an object")},
    {"clientInfo without name", false, initializeWith("\"2025-06-18\"", R"("version":"1")"),
     error("1", -32602, "Invalid params: clientInfo.name must be a string")},
    {"initialize without params", false, R"({"jsonrpc":"2.0","id":1,"method":"initialize"})",
     error("1", -32602, "Invalid params: protocolVersion must be a string")},

    // ping, in any state, with the id echoed in its own JSON type.
    {"ping before initialize", false, R"({"jsonrpc":"2.0","id":1,"method":"ping"})",
     R"({"jsonrpc":"2.0","id":1,"result":{}})"},
    {"ping id 0", true, R"({"jsonrpc":"2.0","id":0,"method":"ping"})",
     R"({"jsonrpc":"2.0","id":0,"result":{}})"},
    {"ping id \"0\"", true, R"({"jsonrpc":"2.0","id":"0","method":"ping","params":{}})",
     R"({"jsonrpc":"2.0","id":"0","result":{}})"},
    {"ping negative id", true, R"({"jsonrpc":"2.0","id":-5,"method":"ping"})",
     R"({"jsonrpc":"2.0","id":-5,"result":{}})"},
    {"ping largest exact id", true, R"({"jsonrpc":"2.0","id":9007199254740991,"method":"ping"})",
     R"({"jsonrpc":"2.0","id":9007199254740991,"result":{}})"},
    {"ping with array params", true, R"({"jsonrpc":"2.0","id":2,"method":"ping","params":[1]})",
     error("2", -32602, "Invalid params: params must be an object")},

    // Unknown methods, before and after the handshake.
    {"server/discover", false, R"({"jsonrpc":"2.0","id":3,"method":"server/discover","params":{}})",
     error("3", -32601, "Method not found: server/discover")},
    {"resources/list", true, R"({"jsonrpc":"2.0","id":"r","method":"resources/list"})",
     error("\"r\"", -32601, "Method not found: resources/list")},
    {"tools before initialize", false, R"({"jsonrpc":"2.0","id":4,"method":"tools/list"})",
     error("4", -32600, "Invalid Request: the session is not initialized")},

    // Malformed input.
    {"not JSON", false, "hello", error("null", -32700, "Parse error")},
    {"empty message", true, "", error("null", -32700, "Parse error")},
    {"truncated object", true, R"({"jsonrpc":"2.0","id":1,"meth)",
     error("null", -32700, "Parse error")},
    {"trailing garbage", true, R"({"jsonrpc":"2.0","id":1,"method":"ping"} x)",
     error("null", -32700, "Parse error")},
    {"two values", true, "1,2", error("null", -32700, "Parse error")},
    {"bracket trick", true, R"({"jsonrpc":"2.0","id":1,"method":"ping"}],[1)",
     error("null", -32700, "Parse error")},
    {"deep nesting", true, QByteArray(100000, '[') + QByteArray(100000, ']'),
     error("null", -32700, "Parse error")},
    {"empty batch", true, "[]",
     error("null", -32600, "Invalid Request: batches are not supported")},
    {"batch", true,
     R"([{"jsonrpc":"2.0","id":1,"method":"ping"},{"jsonrpc":"2.0","method":"notifications/initialized"}])",
     error("null", -32600, "Invalid Request: batches are not supported")},
    {"number", true, "42", error("null", -32600, "Invalid Request: a message is a JSON object")},
    {"string", true, "\"ping\"",
     error("null", -32600, "Invalid Request: a message is a JSON object")},
    {"null", true, "null", error("null", -32600, "Invalid Request: a message is a JSON object")},
    {"no jsonrpc", true, R"({"id":7,"method":"ping"})",
     error("7", -32600, "Invalid Request: \\\"jsonrpc\\\" must be \\\"2.0\\\"")},
    {"jsonrpc 1.0", true, R"({"jsonrpc":"1.0","id":"a","method":"ping"})",
     error("\"a\"", -32600, "Invalid Request: \\\"jsonrpc\\\" must be \\\"2.0\\\"")},
    {"jsonrpc number", true, R"({"jsonrpc":2.0,"method":"ping"})",
     error("null", -32600, "Invalid Request: \\\"jsonrpc\\\" must be \\\"2.0\\\"")},
    {"no method", true, R"({"jsonrpc":"2.0","id":8})",
     error("8", -32600, "Invalid Request: \\\"method\\\" must be a string")},
    {"method not a string", true, R"({"jsonrpc":"2.0","id":9,"method":5})",
     error("9", -32600, "Invalid Request: \\\"method\\\" must be a string")},
    {"a response from the client", true, R"({"jsonrpc":"2.0","id":4,"result":{}})",
     error("4", -32600, "Invalid Request: \\\"method\\\" must be a string")},
    {"nothing but jsonrpc", true, R"({"jsonrpc":"2.0"})",
     error("null", -32600, "Invalid Request: \\\"method\\\" must be a string")},
    {"id object", true, R"({"jsonrpc":"2.0","id":{},"method":"ping"})",
     error("null", -32600, "Invalid Request: \\\"id\\\" must be a string or an integer")},
    {"id boolean", true, R"({"jsonrpc":"2.0","id":true,"method":"ping"})",
     error("null", -32600, "Invalid Request: \\\"id\\\" must be a string or an integer")},
    {"id fraction", true, R"({"jsonrpc":"2.0","id":1.5,"method":"ping"})",
     error("null", -32600, "Invalid Request: \\\"id\\\" must be a string or an integer")},
    {"id beyond 2^53", true, R"({"jsonrpc":"2.0","id":1e300,"method":"ping"})",
     error("null", -32600, "Invalid Request: \\\"id\\\" must be a string or an integer")},
    {"id null", true, R"({"jsonrpc":"2.0","id":null,"method":"ping"})",
     error("null", -32600, "Invalid Request: \\\"id\\\" must be a string or an integer")},

    // Notifications are never answered, known or not, whatever their params.
    {"initialized notification", false, R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
     ""},
    {"cancelled notification", true,
     R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestID":1}})", ""},
    {"unknown notification", true, R"({"jsonrpc":"2.0","method":"notifications/whatever"})", ""},
    {"notification with bad params", true,
     R"({"jsonrpc":"2.0","method":"notifications/initialized","params":"bad"})", ""},
    {"tools/call as a notification", true,
     R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"echo"}})", ""},

    // The tool methods.
    {"tools/list", true, R"({"jsonrpc":"2.0","id":10,"method":"tools/list","params":{}})",
     R"({"jsonrpc":"2.0","id":10,"result":{"tools":[{"name":"echo","description":"Echoes its arguments.","inputSchema":{"type":"object"},"annotations":{"readOnlyHint":true}}]}})"},
    {"tools/call", true,
     R"({"jsonrpc":"2.0","id":11,"method":"tools/call","params":{"name":"echo","arguments":{"app":"web"}}})",
     R"({"jsonrpc":"2.0","id":11,"result":{"content":[{"type":"text","text":"echo {\"app\":\"web\"}"}],"structuredContent":{"args":{"app":"web"}}}})"},
    {"tools/call without arguments", true,
     R"({"jsonrpc":"2.0","id":12,"method":"tools/call","params":{"name":"fail"}})",
     R"({"jsonrpc":"2.0","id":12,"result":{"content":[{"type":"text","text":"fail {}"}],"structuredContent":{"args":{}},"isError":true}})"},
    {"tools/call without name", true,
     R"({"jsonrpc":"2.0","id":13,"method":"tools/call","params":{"arguments":{}}})",
     error("13", -32602, "Invalid params: name must be a string")},
    {"tools/call without params", true, R"({"jsonrpc":"2.0","id":14,"method":"tools/call"})",
     error("14", -32602, "Invalid params: name must be a string")},
    {"tools/call arguments text", true,
     R"({"jsonrpc":"2.0","id":15,"method":"tools/call","params":{"name":"echo","arguments":"x"}})",
     error("15", -32602, "Invalid params: arguments must be an object")},
    {"tools/call arguments array", true,
     R"({"jsonrpc":"2.0","id":16,"method":"tools/call","params":{"name":"echo","arguments":[]}})",
     error("16", -32602, "Invalid params: arguments must be an object")},
    {"tools/call arguments null", true,
     R"({"jsonrpc":"2.0","id":17,"method":"tools/call","params":{"name":"echo","arguments":null}})",
     error("17", -32602, "Invalid params: arguments must be an object")},
};

QJsonValue parsed(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(QJsonValue::Undefined);
}

// Every answer must pass a strict client's check.
void expectStrict(const QByteArray& message)
{
    const QJsonDocument document = QJsonDocument::fromJson(message);
    ASSERT_TRUE(document.isObject()) << message.constData();
    EXPECT_TRUE(JSONRPCResponse::fromJSON(document.object())) << message.constData();
    EXPECT_FALSE(message.contains('\n'));
}

} // namespace

class MCPSessionProtocol : public testing::TestWithParam<ProtocolCase>
{
};

TEST_P(MCPSessionProtocol, AnswersExactly)
{
    const ProtocolCase& c = GetParam();
    MCPSessionHarness harness;
    if (c.initialized) {
        ASSERT_TRUE(harness.client.initialize());
    }
    const qsizetype before = harness.client.received().size();

    harness.client.sendRaw(c.input);
    // A ping after the case proves that nothing else came back: answers of this session go out
    // in order for everything that does not wait.
    ASSERT_TRUE(harness.client.request(QStringLiteral("marker"), QStringLiteral("ping")));

    const QList<QByteArray> answers = harness.client.received().mid(before);
    for (const QByteArray& answer : answers)
        expectStrict(answer);
    if (c.expected.isEmpty()) {
        EXPECT_EQ(answers.size(), 1) << answers.first().constData();
    } else {
        ASSERT_EQ(answers.size(), 2);
        ASSERT_FALSE(parsed(c.expected).isUndefined()) << "bad expectation";
        EXPECT_EQ(parsed(answers.first()), parsed(c.expected)) << answers.first().constData();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MCPSessionProtocol, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<ProtocolCase>& param) {
                             std::string name;
                             for (const char ch : std::string(param.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name + "_" + std::to_string(param.index);
                         });

TEST(MCPSession, HookSeesClientInfoAndTheSessionKeepsIt)
{
    MCPSessionHarness harness;
    std::optional<MCPClientInfo> seen;
    harness.session.setInitializeHook(
        [&](const MCPClientInfo& info) -> std::expected<void, JSONRPCError> {
            seen = info;
            return {};
        });
    ASSERT_TRUE(harness.client.request(
        1, QStringLiteral("initialize"),
        QJsonObject{{QStringLiteral("protocolVersion"), QStringLiteral("2025-06-18")},
                    {QStringLiteral("capabilities"), QJsonObject()},
                    {QStringLiteral("clientInfo"),
                     QJsonObject{{QStringLiteral("name"), QStringLiteral("claude-code")},
                                 {QStringLiteral("title"), QStringLiteral("Claude Code")},
                                 {QStringLiteral("version"), QStringLiteral("2.1")}}}}));
    const MCPClientInfo expected{QStringLiteral("claude-code"), QStringLiteral("Claude Code"),
                                 QStringLiteral("2.1")};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(harness.session.clientInfo(), expected);
    EXPECT_EQ(expected.displayName(), QStringLiteral("Claude Code"));
    EXPECT_EQ(harness.session.protocolVersion(), QStringLiteral("2025-06-18"));
    EXPECT_EQ(harness.session.state(), MCPServerSession::State::operating);
}

TEST(MCPSession, RefusedInitializeCanBeRetried)
{
    MCPSessionHarness harness;
    bool refuse = true;
    harness.session.setInitializeHook(
        [&](const MCPClientInfo&) -> std::expected<void, JSONRPCError> {
            if (refuse)
                return std::unexpected(JSONRPCError::internalError());
            return {};
        });
    const auto refused = harness.client.initialize();
    EXPECT_FALSE(refused);
    EXPECT_EQ(harness.session.state(), MCPServerSession::State::awaitingInitialize);
    refuse = false;
    harness.client.sendRaw(initializeWith("\"2025-03-26\""));
    ASSERT_TRUE(harness.client.waitForResponse(1));
    EXPECT_EQ(harness.session.state(), MCPServerSession::State::operating);
}

TEST(MCPSession, TenMegabytesOfGarbageOnOneLineThenGoesOn)
{
    MCPSessionHarness harness;
    harness.client.sendRaw(QByteArray(10 * 1024 * 1024, 'x'));
    const auto pong = harness.client.request(2, QStringLiteral("ping"));
    ASSERT_TRUE(pong);
    ASSERT_EQ(harness.client.received().size(), 2);
    EXPECT_EQ(parsed(harness.client.received().first()),
              parsed(error("null", -32700, "Parse error")));
    EXPECT_FALSE(harness.session.isFinished());
}

TEST(MCPSession, RandomAndMutatedInputNeverBreaksTheSession)
{
    MCPSessionHarness harness;
    ASSERT_TRUE(harness.client.initialize());
    QRandomGenerator random(20250101);
    const QByteArray seeds[] = {
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"echo","arguments":{"a":[1,{"b":null}]}}})",
        initializeWith("\"2025-06-18\""),
        R"({"jsonrpc":"2.0","id":"x","method":"tools/list","params":{"cursor":"c"}})",
    };
    for (int round = 0; round < 400; ++round) {
        QByteArray bytes = seeds[round % 3];
        const int edits = 1 + random.bounded(4);
        for (int edit = 0; edit < edits; ++edit) {
            const int at = random.bounded(static_cast<int>(bytes.size()));
            if (random.bounded(2) == 0)
                bytes[at] = static_cast<char>(random.bounded(256));
            else
                bytes.remove(at, 1 + random.bounded(3));
        }
        harness.client.sendRaw(bytes);
    }
    ASSERT_TRUE(harness.client.request(QStringLiteral("after"), QStringLiteral("ping")));
    for (const QByteArray& answer : harness.client.received())
        expectStrict(answer);
    EXPECT_FALSE(harness.session.isFinished());
}
