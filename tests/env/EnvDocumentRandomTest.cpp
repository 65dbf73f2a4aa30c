#include "env/EnvDocument.h"

#include <gtest/gtest.h>

#include <QStringDecoder>

#include <random>
#include <vector>

// Files put together from the pieces of the grammar, with a fixed seed so that a failure can be
// reproduced: every one must render back byte for byte, and a changed value must change nothing
// outside its own logical line.
namespace {

class FileGenerator
{
public:
    explicit FileGenerator(unsigned seed)
        : m_random(seed)
    {}

    QByteArray file()
    {
        QByteArray bytes;
        if (chance(10))
            bytes += "\xEF\xBB\xBF";
        const int lines = pick(0, 30);
        for (int i = 0; i < lines; ++i) {
            bytes += line();
            if (i + 1 < lines || !chance(3))
                bytes += chance(3) ? "\r\n" : "\n";
        }
        return bytes;
    }

    // A new value for an entry, now and then one that cannot be written on one line.
    QString value()
    {
        QByteArray bytes;
        const int length = pick(0, 12);
        for (int i = 0; i < length; ++i)
            bytes += valueCharacter();
        if (chance(15))
            bytes.insert(pick(0, static_cast<int>(bytes.size())), chance(2) ? "\n" : "\r");
        return QString::fromUtf8(bytes);
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }

private:
    template<size_t N>
    const char* oneOf(const char* const (&pieces)[N])
    {
        return pieces[pick(0, static_cast<int>(N) - 1)];
    }

    QByteArray valueCharacter()
    {
        static const char* const pieces[] = {"a",
                                             "Z",
                                             "0",
                                             "9",
                                             "_",
                                             "-",
                                             ".",
                                             "/",
                                             ":",
                                             "=",
                                             " ",
                                             " ",
                                             "\t",
                                             "#",
                                             "\"",
                                             "'",
                                             "`",
                                             "\\",
                                             "\\\"",
                                             "\\n",
                                             "\\\\",
                                             "$",
                                             "${X}",
                                             "\r",
                                             "\xC3\xA9",
                                             "\xE2\x82\xAC",
                                             "\xF0\x9D\x84\x9E",
                                             "\xC2\xA0",
                                             "\xE3\x80\x80",
                                             "\xEF\xBB\xBF"};
        return oneOf(pieces);
    }

    QByteArray blanks()
    {
        static const char* const pieces[] = {"", "", "", " ", "\t", "  ", " \t "};
        return oneOf(pieces);
    }

    QByteArray key()
    {
        static const char* const pieces[] = {"A",       "PORT",  "_x",           "a.b-c", "export",
                                             "exports", "KEY_1", "DATABASE_URL", "A",     "PORT"};
        return oneOf(pieces);
    }

    QByteArray text(int maxLength)
    {
        QByteArray bytes;
        const int length = pick(0, maxLength);
        for (int i = 0; i < length; ++i)
            bytes += valueCharacter();
        return bytes;
    }

    QByteArray line()
    {
        switch (pick(0, 9)) {
        case 0: {
            static const char* const pieces[] = {"", " ", "\t", "\xC2\xA0", "\xE2\x80\x83 \t"};
            return oneOf(pieces);
        }
        case 1:
            return blanks() + "#" + text(10);
        case 2: {
            static const char* const junk[] = {"export FOO",
                                               "=x",
                                               "1A=2",
                                               "MY KEY=1",
                                               "\xC3\x84"
                                               "B=1",
                                               "just text",
                                               "\r",
                                               "export =1",
                                               "\xC2\xA0"
                                               "A=1"};
            return QByteArray(oneOf(junk)) + (chance(2) ? text(4) : QByteArray());
        }
        default:
            return entry();
        }
    }

    QByteArray entry()
    {
        QByteArray bytes = blanks();
        if (chance(4))
            bytes += QByteArray("export") + (chance(2) ? " " : "\t ");
        bytes += key() + blanks() + "=" + blanks();
        static const char* const quotes[] = {"", "", "'", "\"", "`"};
        const QByteArray quote = oneOf(quotes);
        bytes += quote + text(8);
        if (!quote.isEmpty() && !chance(4))
            bytes += quote;
        if (chance(3)) {
            static const char* const trailing[] = {" # note", "  ", "#x", " junk", "'s'", "\t#"};
            bytes += oneOf(trailing);
        }
        return bytes;
    }

    std::mt19937 m_random;
};

// The byte range [start, end) of a logical line's text inside the rendered document.
std::pair<qsizetype, qsizetype> lineRange(const EnvDocument& document, qsizetype index)
{
    qsizetype start = document.hasBOM() ? 3 : 0;
    for (qsizetype i = 0; i < index; ++i) {
        const auto& line = document.lines()[i];
        start += lineText(line.content).toUtf8().size() + lineEndingText(line.lineEnding).size();
    }
    return {start, start + lineText(document.lines()[index].content).toUtf8().size()};
}

qsizetype commonPrefix(const QByteArray& a, const QByteArray& b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

qsizetype commonSuffix(const QByteArray& a, const QByteArray& b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

TEST(EnvDocumentRandom, RoundTripsAndEditsStayInsideTheirLine)
{
    FileGenerator generator(20250305);
    int edits = 0;
    int multilines = 0;
    for (int round = 0; round < 6000; ++round) {
        const QByteArray bytes = generator.file();
        auto parsed = EnvDocument::parseData(bytes);
        ASSERT_TRUE(parsed.has_value()) << bytes.toHex().toStdString();
        ASSERT_EQ(parsed->renderData(), bytes) << "round " << round;

        std::vector<qsizetype> entries;
        for (qsizetype i = 0; i < parsed->lines().size(); ++i) {
            if (std::holds_alternative<EnvEntry>(parsed->lines()[i].content))
                entries.push_back(i);
            multilines += std::holds_alternative<EnvMultiline>(parsed->lines()[i].content);
        }
        if (entries.empty())
            continue;
        const qsizetype index =
            entries[static_cast<size_t>(generator.pick(0, static_cast<int>(entries.size()) - 1))];
        const QString value = generator.value();
        EnvDocument document = *parsed;
        const auto result = document.setValue(index, value);
        if (!result) {
            ASSERT_EQ(result.error(), EnvEditError::multilineValue());
            ASSERT_EQ(document, *parsed);
            continue;
        }
        ++edits;
        const QByteArray after = document.renderData();
        const auto [start, end] = lineRange(*parsed, index);
        ASSERT_GE(commonPrefix(bytes, after), start) << "round " << round;
        ASSERT_GE(commonSuffix(bytes, after), bytes.size() - end) << "round " << round;
        const auto& changed = std::get<EnvEntry>(document.lines()[index].content);
        ASSERT_EQ(changed.value(), value) << "round " << round;
        const auto reread = EnvEntry::parse(EnvText(changed.text().toString()));
        ASSERT_TRUE(reread.has_value()) << "round " << round;
        ASSERT_EQ(reread->value(), value) << "round " << round;
        ASSERT_EQ(reread->key(), changed.key());
    }
    // The generator must really reach the interesting cases.
    EXPECT_GT(edits, 2000);
    EXPECT_GT(multilines, 500);
}

TEST(EnvDocumentRandom, RefusesAFileWithABadByteWhole)
{
    FileGenerator generator(7);
    const char* const badBytes[] = {"\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                    "\xFF", "\xE2\x82"};
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes = generator.file();
        const QByteArray bad = badBytes[generator.pick(0, 5)];
        // Insert at a character boundary so that only the inserted bytes are wrong.
        const QString decoded = QString::fromUtf8(bytes);
        const qsizetype at = generator.pick(0, static_cast<int>(decoded.size()));
        const qsizetype boundary =
            at < decoded.size() && decoded[at].isLowSurrogate() ? at + 1 : at;
        bytes = decoded.first(boundary).toUtf8() + bad + decoded.sliced(boundary).toUtf8();
        const auto parsed = EnvDocument::parseData(bytes);
        ASSERT_FALSE(parsed.has_value()) << bytes.toHex().toStdString();
        ASSERT_EQ(parsed.error(), EnvEditError::notUTF8());
    }
}

// A file of several megabytes goes through the buffers that are mapped in large pieces; pieces
// of generated files joined together, so that quotes left open run across them.
TEST(EnvDocumentRandom, LargeFilesRoundTripAndEditLikeSmallOnes)
{
    FileGenerator generator(99);
    QByteArray bytes = "\xEF\xBB\xBF";
    while (bytes.size() < 5'000'000)
        bytes += generator.file() + "\n";
    const auto parsed = EnvDocument::parseData(bytes);
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->renderData(), bytes);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    EXPECT_EQ(*parsed, EnvDocument::parse(decoder.decode(bytes)));

    qsizetype index = parsed->lines().size() / 2;
    while (!std::holds_alternative<EnvEntry>(parsed->lines()[index].content))
        ++index;
    EnvDocument copy = *parsed;
    ASSERT_TRUE(copy.setValue(index, QStringLiteral("changed")).has_value());
    ASSERT_TRUE(copy.removeEntry(index).has_value());
    ASSERT_TRUE(
        copy.addVariable(QStringLiteral("ADDED_AT_THE_END"), QStringLiteral("1")).has_value());
    EXPECT_EQ(parsed->renderData(), bytes);
    EXPECT_EQ(copy.lines().size(), parsed->lines().size());
    const auto [start, end] = lineRange(*parsed, index);
    const qsizetype ending = lineEndingText(parsed->lines()[index].lineEnding).size();
    // The added line follows the style of the first entry, tested elsewhere.
    EXPECT_TRUE(copy.renderData().startsWith(bytes.first(start) + bytes.sliced(end + ending)));
    EXPECT_EQ(copy.values().value(QStringLiteral("ADDED_AT_THE_END")), QStringLiteral("1"));

    EXPECT_FALSE(EnvDocument::parseData(bytes + "\xE2\x82").has_value());
}

} // namespace
