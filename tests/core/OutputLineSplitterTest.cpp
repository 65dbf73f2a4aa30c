#include "RunnerProbe.h"

#include "core/OutputLineSplitter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace {

// Feeds the reads one by one, then ends the stream: the lines as a log view draws them.
QStringList split(std::initializer_list<QByteArray> reads)
{
    OutputLineSplitter splitter;
    QStringList lines;
    for (const QByteArray& bytes : reads)
        lines += shownLines(splitter.feed(bytes.constData(), bytes.size()));
    lines += shownLines(splitter.finish());
    return lines;
}

// The log's rules stated plainly, one step after the other: split at LF, keep what follows the
// last CR, decode, then drop the escape sequences found by one regular expression; with
// keepStyles, all but the colour and font-style ones (as a log view draws the line).
QStringList plainly(const QByteArray& stream, bool keepStyles)
{
    static const QRegularExpression escapes(
        QStringLiteral("\\x1b(?:\\[[^\\x40-\\x7e]*[\\x40-\\x7e]?|\\][^\\x07\\x1b]*(?:\\x07|\\x1b(?"
                       "s:.)?)?|(?s:.)?)"));
    static const QRegularExpression style(QStringLiteral("^\\x1b\\[[0-9;:]*m$"));
    QList<QByteArray> lines = stream.split('\n');
    if (lines.constLast().isEmpty())
        lines.removeLast(); // nothing follows the last LF
    QStringList result;
    for (const QByteArray& line : lines) {
        const QString text = QString::fromUtf8(line.mid(line.lastIndexOf('\r') + 1));
        QString cleaned;
        qsizetype at = 0;
        for (const QRegularExpressionMatch& match : escapes.globalMatch(text)) {
            cleaned += text.mid(at, match.capturedStart() - at);
            if (keepStyles && style.match(match.captured()).hasMatch())
                cleaned += match.captured();
            at = match.capturedEnd();
        }
        result.append(cleaned + text.mid(at));
    }
    return result;
}

} // namespace

TEST(OutputLineSplitter, SplitsDecodesAndCleansLines)
{
    struct Case
    {
        const char* what;
        std::initializer_list<QByteArray> reads;
        QStringList lines;
    };
    const QString replacement(QChar(0xfffd));
    const Case cases[] = {
        {"last line without newline", {"a\nb"}, {"a", "b"}},
        {"empty lines stay", {"\n\nx\n"}, {"", "", "x"}},
        {"line across reads", {"hel", "lo\nwor", "ld\n"}, {"hello", "world"}},
        {"progress redrawn with CR", {"10%\r50%\r100%\n"}, {"100%"}},
        {"CRLF ends empty", {"dos\r\n"}, {""}},
        {"colours stay", {"\x1b[32mok\x1b[0m done\n"}, {"\x1b[32mok\x1b[0m done"}},
        {"colour sequence across reads", {"\x1b[3", "8;5;2", "08mx\n"}, {"\x1b[38;5;208mx"}},
        {"colour with colon parameters", {"\x1b[38:2::1:2:3mx\n"}, {"\x1b[38:2::1:2:3mx"}},
        {"private SGR-like sequence", {"\x1b[>4;2mx\n"}, {"x"}},
        {"cursor and erase sequences", {"\x1b[2K\x1b[1Gx\x1b[?25l\n"}, {"x"}},
        {"cut-off colour", {"abc\x1b[31\n"}, {"abc"}},
        {"window title", {"\x1b]0;title\x07visible\n"}, {"visible"}},
        {"OSC ended by ESC backslash", {"a\x1b]8;;http://x\x1b\\b\n"}, {"ab"}},
        {"two-scalar escape",
         {"a\x1b"
          "7b\n"},
         {"ab"}},
        {"ESC then a non-ASCII scalar",
         {"a\x1b\xc3\xa8"
          "b\n"},
         {"ab"}},
        {"lone ESC at the end", {"abc\x1b\n"}, {"abc"}},
        {"cut-off CSI", {"abc\x1b[12\n"}, {"abc"}},
        {"cut-off OSC", {"abc\x1b]title\n"}, {"abc"}},
        {"CSI keeps what follows its final", {"\x1b[1;31mE\x1b[Krr\n"}, {"\x1b[1;31mErr"}},
        {"invalid UTF-8", {"ok \xff\xfe end\n"}, {"ok " + replacement + replacement + " end"}},
        {"UTF-8 split across reads", {"caf\xc3", "\xa9\n"}, {QStringLiteral("café")}},
        {"CR then colour", {"old\r\x1b[1mnew\x1b[0m\n"}, {"\x1b[1mnew\x1b[0m"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(split(c.reads), c.lines) << c.what;
}

TEST(OutputLineSplitter, EmitsAnUnendedLineOnceTooMuchIsPending)
{
    OutputLineSplitter splitter;
    const QByteArray chunk(16384, 'x');
    QStringList lines;
    int reads = 0;
    while (lines.isEmpty()) {
        lines = splitter.feed(chunk.constData(), chunk.size()).texts();
        ++reads;
    }
    // 4 reads make exactly the cap, which is still allowed; the fifth goes beyond it.
    EXPECT_EQ(reads, 5);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.front().size(), 5 * 16384);
    EXPECT_TRUE(splitter.finish().isEmpty());

    // A line that ends inside the read that passes the cap is emitted whole, then the rest waits.
    OutputLineSplitter other;
    const QByteArray big(OutputLineSplitter::maxPending, 'y');
    EXPECT_TRUE(other.feed(big.constData(), big.size()).isEmpty());
    const QByteArray tail("end\nrest");
    const QStringList finished = other.feed(tail.constData(), tail.size()).texts();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.front().size(), OutputLineSplitter::maxPending + 3);
    EXPECT_EQ(other.finish().texts(), QStringList{QStringLiteral("rest")});
}

TEST(OutputLineSplitter, AgreesWithThePlainRulesWhereverTheReadsEnd)
{
    // Pieces that meet at every offset of the scan's 16-byte blocks: line ends, CRs, escape
    // sequences (colour ones among them), valid and broken UTF-8 (a lone lead byte, a four-byte
    // scalar that decodes to a surrogate pair).
    const QByteArray pieces[] = {
        "a",  "bcdefgh", " ",    "\xc3\xa9", "\xff", "\xc3", "\xf0\x9f\x98\x80",
        "\n", "\r",      "\x1b", "[",        "]",    "31;1", ":",
        "m",  "\x07",    "\\",   "0;t"};
    std::mt19937 random(18);
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> pieceCount(0, 300);
    std::uniform_int_distribution<qsizetype> readSize(1, 40);
    for (int round = 0; round < 300; ++round) {
        QByteArray stream;
        for (int i = pieceCount(random); i > 0; --i)
            stream += pieces[piece(random)];
        QStringList inReads;
        OutputLineSplitter splitter;
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype size = std::min(readSize(random), stream.size() - at);
            inReads += splitter.feed(stream.constData() + at, size).texts();
            at += size;
        }
        inReads += splitter.finish().texts();
        ASSERT_EQ(inReads, plainly(stream, false)) << stream.toPercentEncoding().toStdString();
        ASSERT_EQ(split({stream}), plainly(stream, true))
            << stream.toPercentEncoding().toStdString();
    }
}

TEST(OutputLineSplitter, CutsAnUnendedLineBeforeAnIncompleteCharacter)
{
    // The read that passes the cap ends with these bytes; the piece keeps the first `kept` of them
    // and the rest waits for the line's next piece.
    struct Case
    {
        const char* what;
        QByteArray end;
        qsizetype kept;
    };
    const Case cases[] = {
        {"whole euro sign", "\xe2\x82\xac", 3},
        {"euro sign cut after its first byte", "\xe2", 0},
        {"euro sign cut after its second byte", "\xe2\x82", 0},
        {"two-byte character cut inside", "x\xc3", 1},
        {"whole two-byte character", "x\xc3\xa9", 3},
        {"four-byte character cut after one byte", "\xf0", 0},
        {"four-byte character cut after two bytes", "\xf0\x9f", 0},
        {"four-byte character cut after three bytes", "\xf0\x9f\x98", 0},
        {"whole four-byte character", "\xf0\x9f\x98\x80", 4},
        {"complete character before an incomplete one", "\xe2\x82\xac\xe2\x82", 3},
        {"stray continuation bytes", "a\x82\xac", 3},
        {"more continuation bytes than any character has", "\x80\x80\x80\x80", 4},
        {"continuation after a complete character", "\xe2\x82\xac\x80", 4},
        {"lead byte followed by ASCII",
         "\xe2"
         "a",
         2},
        {"byte that never leads", "\xff", 1},
        {"invalid four-byte lead cut inside", "\xf7\x80", 0},
        {"lead byte four back is out of reach", "\xf0\x80\x80\x80", 4},
    };
    for (const Case& c : cases) {
        // One byte more than the cap, in one read.
        const QByteArray filler(OutputLineSplitter::maxPending + 1 - c.end.size(), 'a');
        const QByteArray read = filler + c.end;
        OutputLineSplitter splitter;
        const QStringList piece = splitter.feed(read.constData(), read.size()).texts();
        EXPECT_EQ(piece, QStringList{QString::fromUtf8(filler + c.end.left(c.kept))}) << c.what;
        const QByteArray rest = c.end.mid(c.kept);
        EXPECT_EQ(splitter.finish().texts(),
                  rest.isEmpty() ? QStringList() : QStringList{QString::fromUtf8(rest)})
            << c.what;
    }
}

TEST(OutputLineSplitter, PiecesOfALongLineHoldWholeCharacters)
{
    // Characters of two, three and four bytes against reads of a size that none of them divides,
    // so that the cap falls inside characters at every offset.
    for (const QByteArray& character :
         {QByteArray("\xc3\xa9"), QByteArray("\xe2\x82\xac"), QByteArray("\xf0\x9f\x98\x80")}) {
        const QByteArray line = character.repeated(600000 / character.size());
        OutputLineSplitter splitter;
        QStringList pieces;
        for (qsizetype at = 0; at < line.size(); at += 16381) {
            const QByteArray read = line.mid(at, 16381);
            pieces += splitter.feed(read.constData(), read.size()).texts();
        }
        pieces += splitter.finish().texts();
        ASSERT_GT(pieces.size(), 3);
        for (const QString& piece : std::as_const(pieces))
            EXPECT_FALSE(piece.contains(QChar(0xfffd))) << character.toHex().toStdString();
        EXPECT_EQ(pieces.join(QString()), QString::fromUtf8(line));
    }
}
