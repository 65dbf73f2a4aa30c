#include "env/EnvDocument.h"

#include <gtest/gtest.h>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

const EnvEntry& entryAt(const EnvDocument& document, qsizetype index)
{
    return std::get<EnvEntry>(document.lines().at(index).content);
}

TEST(EnvDocumentParse, UneditedDocumentsRenderTheBytesThatWereRead)
{
    const char* cases[] = {
        "",
        "\n",
        "A=1",
        "A=1\n",
        "\xEF\xBB\xBF"
        "A=1\r\nB=2\n",
        "\xEF\xBB\xBF",
        "A=1\r\nB=2\nC=3\r\n",
        "  A = b   \n\tB=c\t\n",
        "# comment\n  # indented\n\n   \n",
        "export A=1\nexport\t\tB = \"two\" # note\n",
        "A=\"x\" trailing junk\nB='y'  \nC=`z`#c\n",
        "this is not a line\n=x\n1A=2\nexport FOO\n",
        "A=\"first\r\nsecond\"\r\nB=2",
        "M='a\nb\nc' tail\n",
        "A=1\rB=2\r",
        "K=\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E\n",
        "A=\"open\nB=2\n",
        "\n\n\r\n",
    };
    for (const char* input : cases) {
        const QByteArray bytes(input);
        const auto document = EnvDocument::parseData(bytes);
        ASSERT_TRUE(document.has_value()) << input;
        EXPECT_EQ(document->renderData(), bytes) << input;
        EXPECT_EQ(EnvDocument::parse(QString::fromUtf8(bytes)).render(), QString::fromUtf8(bytes));
    }
}

TEST(EnvDocumentParse, SplitsPhysicalLinesOnLfAndCrLfOnly)
{
    EXPECT_TRUE(EnvDocument::parse({}).lines().isEmpty());
    EXPECT_EQ(EnvDocument::parse({}).render(), QString());

    const EnvDocument newline = EnvDocument::parse(text("\n"));
    ASSERT_EQ(newline.lines().size(), 1);
    EXPECT_EQ(newline.lines()[0].content, EnvLine(EnvBlank{QString()}));
    EXPECT_EQ(newline.lines()[0].lineEnding, EnvLineEnding::lf);

    const EnvDocument crOnly = EnvDocument::parse(text("A=1\rB=2\rC=3\r"));
    ASSERT_EQ(crOnly.lines().size(), 1);
    EXPECT_EQ(entryAt(crOnly, 0).rawValue(), text("1\rB=2\rC=3\r"));
    EXPECT_EQ(crOnly.lines()[0].lineEnding, EnvLineEnding::none);

    const EnvDocument mixed = EnvDocument::parse(text("A=1\r\nB=2\nC=3"));
    ASSERT_EQ(mixed.lines().size(), 3);
    EXPECT_EQ(mixed.lines()[0].lineEnding, EnvLineEnding::crlf);
    EXPECT_EQ(mixed.lines()[1].lineEnding, EnvLineEnding::lf);
    EXPECT_EQ(mixed.lines()[2].lineEnding, EnvLineEnding::none);
    EXPECT_EQ(entryAt(mixed, 0).rawValue(), text("1"));
}

TEST(EnvDocumentParse, TakesTheFirstNonEmptyEndingAsTheDocumentEnding)
{
    EXPECT_EQ(EnvDocument::parse(text("A=1")).lineEnding(), EnvLineEnding::lf);
    EXPECT_EQ(EnvDocument::parse(text("A=1\r\nB=2\n")).lineEnding(), EnvLineEnding::crlf);
    EXPECT_EQ(EnvDocument::parse(text("A=1\nB=2\r\n")).lineEnding(), EnvLineEnding::lf);
    EXPECT_EQ(EnvDocument::empty().lineEnding(), EnvLineEnding::lf);
    EXPECT_FALSE(EnvDocument::empty().hasBOM());
}

TEST(EnvDocumentParse, HandlesTheByteOrderMark)
{
    const auto document = EnvDocument::parseData(QByteArray("\xEF\xBB\xBF"
                                                            "A=1\n"));
    ASSERT_TRUE(document.has_value());
    EXPECT_TRUE(document->hasBOM());
    EXPECT_EQ(entryAt(*document, 0).key(), text("A"));
    EXPECT_EQ(document->renderData(), QByteArray("\xEF\xBB\xBF"
                                                 "A=1\n"));
    EXPECT_FALSE(EnvDocument::parse(text("A=\xEF\xBB\xBF")).hasBOM());
}

struct EntryCase
{
    const char* line;
    const char* indent;
    const char* exportPrefix;
    const char* key;
    const char* separator;
    EnvQuote quote;
    const char* rawValue;
    const char* trailing;
    const char* value;
};

TEST(EnvDocumentParse, SplitsEntriesIntoTheirFields)
{
    const EntryCase cases[] = {
        {"A = b", "", "", "A", " = ", EnvQuote::none, "b", "", "b"},
        {"A=b   ", "", "", "A", "=", EnvQuote::none, "b", "   ", "b"},
        {"A=\"x\" # c", "", "", "A", "=", EnvQuote::doubleQuote, "x", " # c", "x"},
        {"A='it''s'", "", "", "A", "=", EnvQuote::single, "it", "'s'", "it"},
        {"A=\"x\\\"y\"", "", "", "A", "=", EnvQuote::doubleQuote, "x\\\"y", "", "x\"y"},
        {"A=\"a\\nb\\\\\"", "", "", "A", "=", EnvQuote::doubleQuote, "a\\nb\\\\", "", "a\nb\\"},
        {"A='a\\nb'", "", "", "A", "=", EnvQuote::single, "a\\nb", "", "a\\nb"},
        {"A=`b'c\"`x", "", "", "A", "=", EnvQuote::backtick, "b'c\"", "x", "b'c\""},
        {"COLOR=#ff0000", "", "", "COLOR", "=", EnvQuote::none, "", "#ff0000", ""},
        {"A=b#c", "", "", "A", "=", EnvQuote::none, "b#c", "", "b#c"},
        {"A=b # c", "", "", "A", "=", EnvQuote::none, "b", " # c", "b"},
        {"A=b\t#c", "", "", "A", "=", EnvQuote::none, "b", "\t#c", "b"},
        {"A=", "", "", "A", "=", EnvQuote::none, "", "", ""},
        {"A=  ", "", "", "A", "=  ", EnvQuote::none, "", "", ""},
        {" \t export \t FOO\t=\t1", " \t ", "export \t ", "FOO", "\t=\t", EnvQuote::none, "1", "",
         "1"},
        {"export=1", "", "", "export", "=", EnvQuote::none, "1", "", "1"},
        {"exports=1", "", "", "exports", "=", EnvQuote::none, "1", "", "1"},
        {"_a.b-c9=x=y", "", "", "_a.b-c9", "=", EnvQuote::none, "x=y", "", "x=y"},
        {"A=\xC3\xA9 \xE2\x82\xAC", "", "", "A", "=", EnvQuote::none, "\xC3\xA9 \xE2\x82\xAC", "",
         "\xC3\xA9 \xE2\x82\xAC"},
        {"A=\"abc", "", "", "A", "=", EnvQuote::doubleQuote, "abc", "", "abc"},
    };
    for (const EntryCase& c : cases) {
        const EnvDocument document = EnvDocument::parse(text(c.line));
        ASSERT_EQ(document.lines().size(), 1) << c.line;
        const auto* entry = std::get_if<EnvEntry>(&document.lines()[0].content);
        ASSERT_NE(entry, nullptr) << c.line;
        EXPECT_EQ(entry->indent(), text(c.indent)) << c.line;
        EXPECT_EQ(entry->exportPrefix(), text(c.exportPrefix)) << c.line;
        EXPECT_EQ(entry->key(), text(c.key)) << c.line;
        EXPECT_EQ(entry->separator(), text(c.separator)) << c.line;
        EXPECT_EQ(entry->quote(), c.quote) << c.line;
        EXPECT_EQ(entry->rawValue(), text(c.rawValue)) << c.line;
        EXPECT_EQ(entry->trailing(), text(c.trailing)) << c.line;
        EXPECT_EQ(entry->value(), text(c.value)) << c.line;
        EXPECT_EQ(entry->originalText(), std::optional(text(c.line))) << c.line;
    }
}

TEST(EnvDocumentParse, ClassifiesBlankCommentAndUnparsedLines)
{
    const std::pair<const char*, size_t> cases[] = {
        {"", 0},
        {"  \t ", 0},
        {"\xC2\xA0\xE2\x80\x83\xE3\x80\x80", 0},
        {"#", 1},
        {"  # indented", 1},
        {"\xE3\x80\x80#after an ideographic space", 1},
        {"#A=1", 1},
        {"export FOO", 4},
        {"=x", 4},
        {"1A=x", 4},
        {"MY KEY=x", 4},
        {"\xC3\x84"
         "B=1",
         4},
        {"export =1", 4},
        {"just words", 4},
        {"\r#x", 4},
        {"\xC2\xA0"
         "A=1",
         4},
    };
    for (const auto& [line, kind] : cases) {
        const EnvDocument document = EnvDocument::parse(text(line) + u'\n');
        ASSERT_EQ(document.lines().size(), 1) << line;
        EXPECT_EQ(document.lines()[0].content.index(), kind) << line;
        EXPECT_EQ(lineText(document.lines()[0].content), text(line)) << line;
    }
}

TEST(EnvDocumentParse, JoinsAQuotedValueThatSpansSeveralLines)
{
    const EnvDocument document =
        EnvDocument::parse(text("A=1\r\nB=\"first\r\n second \\\" \r\n\r\nlast\" # tail\r\nC=2"));
    ASSERT_EQ(document.lines().size(), 3);
    const auto* multiline = std::get_if<EnvMultiline>(&document.lines()[1].content);
    ASSERT_NE(multiline, nullptr);
    EXPECT_EQ(multiline->key, text("B"));
    EXPECT_EQ(multiline->value, text("first\n second \" \n\nlast"));
    EXPECT_EQ(multiline->text, text("B=\"first\r\n second \\\" \r\n\r\nlast\" # tail"));
    EXPECT_EQ(multiline->physicalLineCount, 4);
    EXPECT_EQ(document.lines()[1].lineEnding, EnvLineEnding::crlf);
    EXPECT_EQ(document.physicalLineNumber(0), 1);
    EXPECT_EQ(document.physicalLineNumber(1), 2);
    EXPECT_EQ(document.physicalLineNumber(2), 6);
    EXPECT_EQ(document.values().value(QStringLiteral("B")), text("first\n second \" \n\nlast"));
}

TEST(EnvDocumentParse, StartsTheEscapeStateAfreshOnEveryLineOfAMultilineValue)
{
    // The backslash that ends the second line does not reach into the third.
    const EnvDocument document = EnvDocument::parse(text("M=\"a\n\\\"b\\\n\"\n"));
    ASSERT_EQ(document.lines().size(), 1);
    const auto& multiline = std::get<EnvMultiline>(document.lines()[0].content);
    EXPECT_EQ(multiline.physicalLineCount, 3);
    EXPECT_EQ(multiline.value, text("a\n\"b\n"));
}

TEST(EnvDocumentParse, KeepsSingleQuotedAndBacktickMultilineValuesRaw)
{
    const EnvDocument document = EnvDocument::parse(text("S='x\\n\n\"y'z\nT=`1\n2`\n"));
    ASSERT_EQ(document.lines().size(), 2);
    EXPECT_EQ(std::get<EnvMultiline>(document.lines()[0].content).value, text("x\\n\n\"y"));
    EXPECT_EQ(std::get<EnvMultiline>(document.lines()[1].content).value, text("1\n2"));
}

TEST(EnvDocumentParse, LeavesAnUnclosedQuoteAsAnEntryWhenNoLaterLineClosesIt)
{
    const EnvDocument document = EnvDocument::parse(text("A=\"abc\nB='x'\nC=3"));
    ASSERT_EQ(document.lines().size(), 3);
    const EnvEntry& open = entryAt(document, 0);
    EXPECT_TRUE(open.isOpen());
    EXPECT_EQ(open.quote(), EnvQuote::doubleQuote);
    EXPECT_EQ(open.rawValue(), text("abc"));
    EXPECT_EQ(open.trailing(), QString());
    EXPECT_EQ(entryAt(document, 1).value(), text("x"));
    EXPECT_EQ(entryAt(document, 2).value(), text("3"));
}

TEST(EnvDocumentParse, ValuesKeepTheFirstDefinition)
{
    const EnvDocument document =
        EnvDocument::parse(text("A=1\nM=\"x\ny\"\nA=2\nM=3\n# A=4\nB=\"q\\tr\"\n"));
    const QMap<QString, QString> expected{{QStringLiteral("A"), QStringLiteral("1")},
                                          {QStringLiteral("M"), QStringLiteral("x\ny")},
                                          {QStringLiteral("B"), QStringLiteral("q\tr")}};
    EXPECT_EQ(document.values(), expected);
    EXPECT_EQ(document.firstIndex(u"A"), std::optional<qsizetype>(0));
    EXPECT_EQ(document.firstIndex(u"M"), std::optional<qsizetype>(1));
    EXPECT_EQ(document.firstIndex(u"a"), std::nullopt);
    EXPECT_EQ(document.duplicateOf(0), std::nullopt);
    EXPECT_EQ(document.duplicateOf(2), std::optional<qsizetype>(0));
    EXPECT_EQ(document.duplicateOf(3), std::optional<qsizetype>(1));
    EXPECT_EQ(document.duplicateOf(4), std::nullopt);
    EXPECT_EQ(document.physicalLineNumber(2), 4);
}

TEST(EnvDocumentParse, RefusesBytesThatAreNotStrictUTF8)
{
    const QByteArray cases[] = {
        QByteArray("A=\xC0\x80\n"),             // overlong NUL
        QByteArray("A=\xC1\xBF\n"),             // overlong two-byte form
        QByteArray("A=\xE0\x80\xAF\n"),         // overlong three-byte form
        QByteArray("A=\xF0\x80\x80\xAF\n"),     // overlong four-byte form
        QByteArray("A=\xED\xA0\x80\n"),         // high surrogate
        QByteArray("A=\xED\xBF\xBF\n"),         // low surrogate
        QByteArray("A=\xF4\x90\x80\x80\n"),     // beyond U+10FFFF
        QByteArray("A=\xF8\x88\x80\x80\x80\n"), // five-byte form
        QByteArray("A=\x80\n"),                 // lone continuation byte
        QByteArray("A=\xFF\n"),
        QByteArray("A=\xE2\x82"), // truncated at the end
        QByteArray("A=\xE2\x82"
                   "B\n"),      // truncated in the middle
        QByteArray("\xEF\xBB"), // a cut byte-order mark
    };
    for (const QByteArray& bytes : cases) {
        const auto document = EnvDocument::parseData(bytes);
        ASSERT_FALSE(document.has_value()) << bytes.toHex().toStdString();
        EXPECT_EQ(document.error(), EnvEditError::notUTF8());
        EXPECT_EQ(document.error().description(),
                  text("Il file non è in UTF-8: per non danneggiarlo, aprilo con un editor di "
                       "testo."));
    }
    const auto maximal = EnvDocument::parseData(QByteArray("A=\xF4\x8F\xBF\xBF\xEF\xBF\xBF\n"));
    ASSERT_TRUE(maximal.has_value());
    EXPECT_EQ(entryAt(*maximal, 0).value().size(), 3);
}

} // namespace
