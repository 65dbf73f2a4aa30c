#include "agents/http/HTTPRequestParser.h"

#include <gtest/gtest.h>

using State = HTTPRequestParser::State;

namespace {

HTTPRequestParser parseAll(const QByteArray& bytes)
{
    HTTPRequestParser parser;
    parser.append(bytes);
    return parser;
}

} // namespace

TEST(HTTPRequestParser, ReadsMethodPathHeadersAndBody)
{
    const auto parser =
        parseAll("POST /mcp?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Content-Type:\t application/json \t\r\nContent-Length: 4\r\n\r\nbodyEXTRA");
    ASSERT_EQ(parser.state(), State::complete);
    const HTTPRequest& request = parser.request();
    EXPECT_EQ(request.method, u"POST");
    EXPECT_EQ(request.path, u"/mcp?x=1");
    EXPECT_EQ(request.headers.value(QStringLiteral("content-type")), u"application/json");
    EXPECT_EQ(request.headers.value(QStringLiteral("HOST")), u"127.0.0.1");
    EXPECT_EQ(request.body, "body"); // bytes after Content-Length are ignored
}

TEST(HTTPRequestParser, RequestLineWordsAreSplitAtRunsOfSpaces)
{
    const auto parser = parseAll("GET    /mcp   whatever else\r\n\r\n");
    ASSERT_EQ(parser.state(), State::complete);
    EXPECT_EQ(parser.request().method, u"GET");
    EXPECT_EQ(parser.request().path, u"/mcp");
}

TEST(HTTPRequestParser, RequestLineWithFewerThanTwoWordsIsMalformed)
{
    for (const QByteArray& head :
         {QByteArray("GET\r\n\r\n"), QByteArray("\r\n\r\n"), QByteArray("   \r\nHost: x\r\n\r\n")})
        EXPECT_EQ(parseAll(head).state(), State::malformed) << head.constData();
}

TEST(HTTPRequestParser, ContentLengthRules)
{
    struct Case
    {
        const char* header;
        QByteArray expectedBody;
    };
    const Case cases[] = {
        {"", ""},                        // absent
        {"Content-Length: abc\r\n", ""}, // not a number
        {"Content-Length: -5\r\n", ""},  // below 1
        {"content-length: 3\r\n", "abc"},
        {"Content-Length: 9\r\nCONTENT-LENGTH: 2\r\n", "ab"}, // the later line wins
    };
    for (const Case& c : cases) {
        const auto parser =
            parseAll(QByteArray("POST /mcp HTTP/1.1\r\n") + c.header + "\r\nabcdef");
        ASSERT_EQ(parser.state(), State::complete) << c.header;
        EXPECT_EQ(parser.request().body, c.expectedBody) << c.header;
    }
}

TEST(HTTPRequestParser, HeaderLinesWithoutColonAreIgnoredAndValuesKeepLaterColons)
{
    const auto parser =
        parseAll("GET /mcp HTTP/1.1\r\nno colon here\r\nOrigin: http://localhost:3000\r\n"
                 "X-Empty:\r\n\r\n");
    ASSERT_EQ(parser.state(), State::complete);
    EXPECT_EQ(parser.request().headers.fields().size(), 2);
    EXPECT_EQ(parser.request().headers.value(QStringLiteral("origin")), u"http://localhost:3000");
    EXPECT_EQ(parser.request().headers.value(QStringLiteral("X-Empty")), u"");
}

TEST(HTTPRequestParser, InvalidUTF8InTheHeadIsReplaced)
{
    const auto parser = parseAll("GET /mcp HTTP/1.1\r\nX-Bad: a\xff\xfe"
                                 "b\r\n\r\n");
    ASSERT_EQ(parser.state(), State::complete);
    EXPECT_EQ(parser.request().headers.value(QStringLiteral("X-Bad")),
              QString::fromUtf8("a\xef\xbf\xbd\xef\xbf\xbd"
                                "b"));
}

TEST(HTTPRequestParser, ByteByByteGivesTheSameRequestAsOnePacket)
{
    const QByteArray raw = "POST /mcp HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello";
    HTTPRequestParser parser;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(parser.state(), State::incomplete) << i;
        parser.append(raw.sliced(i, 1));
    }
    ASSERT_EQ(parser.state(), State::complete);
    EXPECT_EQ(parser.request().body, "hello");
}

TEST(HTTPRequestParser, StaysIncompleteUntilTheWholeBodyIsThere)
{
    HTTPRequestParser parser;
    EXPECT_EQ(parser.append("POST /mcp HTTP/1.1\r\nContent-Length: 10\r\n\r"), State::incomplete);
    EXPECT_EQ(parser.append("\n12345"), State::incomplete);
    EXPECT_EQ(parser.append("6789"), State::incomplete);
    EXPECT_EQ(parser.append("0"), State::complete);
    EXPECT_EQ(parser.request().body, "1234567890");
    EXPECT_EQ(parser.append("more"), State::complete);
}
