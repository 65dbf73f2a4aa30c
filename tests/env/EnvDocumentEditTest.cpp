#include "env/EnvDocument.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Applies an edit that must succeed and returns the rendered text.
template<typename Edit>
QString edited(const char* input, Edit edit)
{
    EnvDocument document = EnvDocument::parse(text(input));
    const std::expected<void, EnvEditError> result = edit(document);
    EXPECT_TRUE(result.has_value()) << input << ": " << result.error().description().toStdString();
    return document.render();
}

TEST(EnvDocumentEdit, SetValueRewritesOnlyTheValue)
{
    struct Case
    {
        const char* input;
        qsizetype index;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"# c\nA=b # note\r\nB=2", 1, "hello world", "# c\nA=\"hello world\" # note\r\nB=2"},
        {"A=b # note\n", 0, "x", "A=x # note\n"},
        {"  export A = 'v'  # k\n", 0, "it's", "  export A = \"it's\"  # k\n"},
        {"A='v'\n", 0, "w x", "A='w x'\n"},
        {"A=`v`\n", 0, "a`b", "A=\"a`b\"\n"},
        {"A=\"v\"\n", 0, "say \"hi\" \\ $HOME", "A=\"say \\\"hi\\\" \\\\ $HOME\"\n"},
        {"A=1\n", 0, "", "A=\n"},
        {"A=1\n", 0, "a=b", "A=a=b\n"},
        {"A=\"abc", 0, "z", "A=\"z\""},
        {"A=\"abc", 0, "abc", "A=\"abc"},
        {"A=\"x\\ty\"  \n", 0, "x\ty", "A=\"x\\ty\"  \n"},
        {"A=\"x\\ty\"\n", 0, "x y", "A=\"x y\"\n"},
        // A comment right after the value is kept apart by white space, so that a shell does
        // not read it as part of the value.
        {"COLOR=#ff0000\n", 0, "blue", "COLOR=blue #ff0000\n"},
        {"A=  # comment\n", 0, "v", "A=  v # comment\n"},
        {"A=\"x\"#c\n", 0, "y", "A=\"y\" #c\n"},
        {"A=''#c\n", 0, "", "A=''#c\n"},
        {"A='x'#c\n", 0, "", "A='' #c\n"},
        {"A=x  # comment\n", 0, "v", "A=v  # comment\n"},
        {"A=#comment\n", 0, "", "A=#comment\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            edited(c.input, [&](EnvDocument& d) { return d.setValue(c.index, text(c.value)); }),
            text(c.expected))
            << c.input;
    }
}

// What bash makes of the line when it sources it.
QString valueInBash(const QString& line)
{
    QProcess bash;
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), QStringLiteral("eval \"$1\"; printf %s \"$A\""),
                QStringLiteral("bash"), line});
    EXPECT_TRUE(bash.waitForFinished(10000));
    return QString::fromUtf8(bash.readAllStandardOutput());
}

TEST(EnvDocumentEdit, AnEditedValueReadsTheSameForAShellAndForTheFile)
{
    struct Case
    {
        const char* input;
        const char* value;
    };
    // Only lines a shell can read at all: white space around "=" is a dotenv form.
    const Case cases[] = {
        {"A=#ff0000", "blue"},
        {"A=\"x\"#c", "y y"},
        {"A='x'#c", "z"},
        {"A=b # note", "c"},
    };
    for (const Case& c : cases) {
        EnvDocument document = EnvDocument::parse(text(c.input));
        ASSERT_TRUE(document.setValue(0, text(c.value)).has_value()) << c.input;
        const QString line = document.render();
        EXPECT_EQ(EnvDocument::parse(line).values().value(QStringLiteral("A")), text(c.value))
            << line.toStdString();
        EXPECT_EQ(valueInBash(line), text(c.value)) << line.toStdString();
    }
}

TEST(EnvDocumentEdit, SetValueToTheCurrentValueKeepsTheLineAsRead)
{
    EnvDocument document = EnvDocument::parse(text("A = \"x\\$y\"   # c\n"));
    const EnvDocument before = document;
    ASSERT_TRUE(document.setValue(0, text("x$y")).has_value());
    EXPECT_EQ(document, before);
    EXPECT_TRUE(std::get<EnvEntry>(document.lines()[0].content).originalText().has_value());
}

TEST(EnvDocumentEdit, SetValueDropsTheOriginalText)
{
    EnvDocument document = EnvDocument::parse(text("A=1\n"));
    ASSERT_TRUE(document.setValue(0, text("2")).has_value());
    const auto& entry = std::get<EnvEntry>(document.lines()[0].content);
    EXPECT_FALSE(entry.originalText().has_value());
    EXPECT_EQ(entry.value(), text("2"));
}

TEST(EnvDocumentEdit, RefusedEditsLeaveTheDocumentUnchanged)
{
    struct Case
    {
        std::function<std::expected<void, EnvEditError>(EnvDocument&)> edit;
        EnvEditError error;
        const char* message;
    };
    const Case cases[] = {
        {[](EnvDocument& d) { return d.setValue(6, text("x")); }, EnvEditError::lineOutOfRange(6),
         "La riga 7 non esiste."},
        {[](EnvDocument& d) { return d.setValue(-1, text("x")); }, EnvEditError::lineOutOfRange(-1),
         "La riga 0 non esiste."},
        {[](EnvDocument& d) { return d.setValue(0, text("x")); }, EnvEditError::notEditable(0),
         "La riga 1 non è una variabile modificabile."},
        {[](EnvDocument& d) { return d.setValue(2, text("x")); }, EnvEditError::notEditable(2),
         "La riga 3 non è una variabile modificabile."},
        {[](EnvDocument& d) { return d.setValue(3, text("x")); }, EnvEditError::notEditable(3),
         "La riga 4 non è una variabile modificabile."},
        {[](EnvDocument& d) { return d.removeEntry(3); }, EnvEditError::notEditable(3),
         "La riga 4 non è una variabile modificabile."},
        {[](EnvDocument& d) { return d.removeEntry(4); }, EnvEditError::notEditable(4),
         "La riga 5 non è una variabile modificabile."},
        {[](EnvDocument& d) { return d.removeEntry(7); }, EnvEditError::lineOutOfRange(7),
         "La riga 8 non esiste."},
        {[](EnvDocument& d) { return d.setValue(1, text("a\nb")); }, EnvEditError::multilineValue(),
         "Il valore non può contenere a capo. Per i valori su più righe usa un editor di testo."},
        {[](EnvDocument& d) { return d.addVariable(text("9X"), text("1")); },
         EnvEditError::invalidKey(text("9X")),
         "Nome di variabile non valido: «9X». Usa lettere, cifre e _, senza iniziare con una "
         "cifra."},
        {[](EnvDocument& d) { return d.addVariable(text("A B"), text("1")); },
         EnvEditError::invalidKey(text("A B")),
         "Nome di variabile non valido: «A B». Usa lettere, cifre e _, senza iniziare con una "
         "cifra."},
        {[](EnvDocument& d) { return d.addVariable(QString(), text("1")); },
         EnvEditError::invalidKey(QString()), "Il nome della variabile è obbligatorio."},
        {[](EnvDocument& d) { return d.addVariable(text("A"), text("1")); },
         EnvEditError::duplicateKey(text("A")), "La variabile A è già definita in questo file."},
        {[](EnvDocument& d) { return d.addVariable(text("M"), text("1")); },
         EnvEditError::duplicateKey(text("M")), "La variabile M è già definita in questo file."},
        {[](EnvDocument& d) { return d.addVariable(text("N"), text("a\u2028b")); },
         EnvEditError::multilineValue(),
         "Il valore non può contenere a capo. Per i valori su più righe usa un editor di testo."},
    };
    const QString input = text("# comment\nA=1\n\nM=\"x\ny\"\njunk line\nB=2");
    for (const Case& c : cases) {
        EnvDocument document = EnvDocument::parse(input);
        const EnvDocument before = document;
        const auto result = c.edit(document);
        ASSERT_FALSE(result.has_value()) << c.message;
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(result.error().description(), text(c.message));
        EXPECT_EQ(document, before) << c.message;
    }
}

TEST(EnvDocumentEdit, AddVariableFollowsTheFileStyle)
{
    const auto add = [](const char* key, const char* value) {
        return [=](EnvDocument& d) { return d.addVariable(text(key), text(value)); };
    };
    EXPECT_EQ(edited("", add("B", "2")), text("B=2\n"));
    EXPECT_EQ(edited("# only a comment\r\n", add("B", "2")), text("# only a comment\r\nB=2\r\n"));
    EXPECT_EQ(edited("# c\nexport A = 1\nC:=x\n", add("B", "two words")),
              text("# c\nexport A = 1\nC:=x\nexport B = \"two words\"\n"));
    EXPECT_EQ(edited("  A\t=\t1\n", add("B", "")), text("  A\t=\t1\nB\t=\t\n"));
    EXPECT_EQ(edited("A=1\r\nB=2", add("C", "3")), text("A=1\r\nB=2\r\nC=3"));
    EXPECT_EQ(edited("\xEF\xBB\xBF"
                     "A=1",
                     add("C", "$x")),
              text("\xEF\xBB\xBF"
                   "A=1\nC=\"$x\""));
}

TEST(EnvDocumentEdit, RemovingAnAddedLineGivesBackTheBytesThatWereRead)
{
    for (const char* input : {"A=1", "A=1\n", "A=1\r\nB=2", "", "# c"}) {
        EnvDocument document = EnvDocument::parse(text(input));
        ASSERT_TRUE(document.addVariable(text("NEW"), text("v")).has_value());
        ASSERT_TRUE(document.removeEntry(document.lines().size() - 1).has_value());
        EXPECT_EQ(document.render(), text(input)) << input;
    }
}

TEST(EnvDocumentEdit, RemoveEntryKeepsAMissingFinalNewline)
{
    EXPECT_EQ(edited("A=1\nB=2\nC=3", [](EnvDocument& d) { return d.removeEntry(2); }),
              text("A=1\nB=2"));
    EXPECT_EQ(edited("A=1\nB=2\nC=3", [](EnvDocument& d) { return d.removeEntry(0); }),
              text("B=2\nC=3"));
    EXPECT_EQ(edited("A=1", [](EnvDocument& d) { return d.removeEntry(0); }), QString());
    EXPECT_EQ(edited("A=1\r\nB=2\r\n", [](EnvDocument& d) { return d.removeEntry(1); }),
              text("A=1\r\n"));
}

TEST(EnvDocumentEdit, EditsOfACopyLeaveTheOriginalAlone)
{
    const EnvDocument original = EnvDocument::parse(text("A=1\nB=2\n"));
    EnvDocument copy = original;
    ASSERT_TRUE(copy.setValue(0, text("9")).has_value());
    ASSERT_TRUE(copy.removeEntry(1).has_value());
    EXPECT_EQ(original.render(), text("A=1\nB=2\n"));
    EXPECT_EQ(copy.render(), text("A=9\n"));
}

} // namespace
