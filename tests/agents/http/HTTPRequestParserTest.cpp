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

namespace {

// A head with `count` distinct header lines after the request line, without its closing blank
// line.
QByteArray headWithHeaderLines(qsizetype count)
{
    QByteArray head = "POST /mcp HTTP/1.1\r\n";
    for (qsizetype i = 0; i < count; ++i)
        head += "X-" + QByteArray::number(i) + ": " + QByteArray::number(i * 7) + "\r\n";
    return head;
}

} // namespace

TEST(HTTPRequestParser, EveryOneOfManyDistinctHeadersIsFound)
{
    constexpr qsizetype count = HTTPRequestParser::maximumHeaderLines;
    const auto parser = parseAll(headWithHeaderLines(count) + "\r\n");
    ASSERT_EQ(parser.state(), State::complete);
    EXPECT_EQ(parser.request().headers.fields().size(), count);
    for (qsizetype i = 0; i < count; ++i)
        EXPECT_EQ(parser.request().headers.value(QStringLiteral("x-%1").arg(i)),
                  QString::number(i * 7))
            << i;
}

TEST(HTTPRequestParser, TooManyHeaderLinesAreRefusedBeforeTheHeadEnds)
{
    const QByteArray lines = headWithHeaderLines(HTTPRequestParser::maximumHeaderLines + 1);
    const QByteArray withinLimit = lines.first(lines.lastIndexOf("X-"));
    HTTPRequestParser parser;
    EXPECT_EQ(parser.append(withinLimit), State::incomplete);
    // The line past the limit is refused as soon as it ends, whatever follows.
    EXPECT_EQ(parser.append(lines.sliced(withinLimit.size())), State::tooManyHeaderLines);
    EXPECT_EQ(parser.append("\r\n"), State::tooManyHeaderLines);

    // Lines without a colon count too: they are lines of the head all the same.
    EXPECT_EQ(parseAll("GET /mcp HTTP/1.1\r\n"
                       + QByteArray("junk\r\n").repeated(HTTPRequestParser::maximumHeaderLines + 1))
                  .state(),
              State::tooManyHeaderLines);
}

TEST(HTTPRequestParser, TheEndOfTheHeadIsFoundAcrossAnySplit)
{
    // Line ends beside lone CRs and LFs, and a blank line followed by more line ends; the body
    // starts right after the first CR LF CR LF.
    struct Case
    {
        QByteArray raw;
        QByteArray body;
    };
    const Case cases[] = {
        {"GET /mcp HTTP/1.1\r\nContent-Length: 4\r\n\r\nbody", "body"},
        {"GET /mcp HTTP/1.1\r\nContent-Length: 2\r\nX: \r\r\n\r\nbody", "bo"},
        {"GET /mcp HTTP/1.1\n\r\nContent-Length: 3\r\n\r\n\r\nbody", "\r\nb"},
    };
    for (const Case& c : cases) {
        for (qsizetype split = 0; split <= c.raw.size(); ++split) {
            HTTPRequestParser parser;
            parser.append(c.raw.first(split));
            parser.append(c.raw.sliced(split));
            ASSERT_EQ(parser.state(), State::complete) << c.raw.constData() << " at " << split;
            EXPECT_EQ(parser.request().body, c.body) << c.raw.constData() << " at " << split;
        }
    }
}
