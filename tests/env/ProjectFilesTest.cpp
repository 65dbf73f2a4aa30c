#include "env/ProjectFiles.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(ProjectFiles, SplitsAtEveryLineBreakAndDropsEmptyLines)
{
    const QString text = QStringLiteral("a\nb\r\nc\rd\ve\ff") + QChar(0x85) + u'g' + QChar(0x2028)
                         + u'h' + QChar(0x2029) + QStringLiteral("i\n\n\r\n  \nj");
    EXPECT_EQ(ProjectFiles::splitLines(text),
              (QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "  ", "j"}));
    EXPECT_TRUE(ProjectFiles::splitLines(u"\n\r\n").isEmpty());
    EXPECT_TRUE(ProjectFiles::splitLines(u"").isEmpty());
}

TEST(ProjectFiles, TrimsOnlySpacesAndTabs)
{
    EXPECT_EQ(ProjectFiles::trimSpacesAndTabs(u" \t x y \t "), QStringLiteral("x y"));
    EXPECT_EQ(ProjectFiles::trimSpacesAndTabs(u"\u00a0x\f"), QStringLiteral("\u00a0x\f"));
    EXPECT_EQ(ProjectFiles::trimSpacesAndTabs(u" \t "), QString());
}

TEST(ProjectFiles, ShellWords)
{
    const std::vector<std::pair<QString, QString>> cases{
        {"dev", "dev"},
        {"build:prod", "build:prod"},
        {"a-b_c.d/e@1+2=3,4%", "a-b_c.d/e@1+2=3,4%"},
        {"", "''"},
        {"two words", "'two words'"},
        {"$(reboot)", "'$(reboot)'"},
        {"~home", "'~home'"},
        {"it's", "'it'\\''s'"},
        {"caffè", "'caffè'"},
    };
    for (const auto& [word, quoted] : cases)
        EXPECT_EQ(ProjectFiles::shellWord(word), quoted) << word.toStdString();
}

TEST(ProjectFiles, ReadsRegularFilesUpToTheLimit)
{
    TestEnvironment env;
    const QString path = env.root() + QStringLiteral("/file");
    writeFile(path, QByteArray(70000, 'x'));
    EXPECT_EQ(ProjectFiles::readRegularFile(path, 10), QByteArray(10, 'x'));
    EXPECT_EQ(ProjectFiles::readRegularFile(path, -1)->size(), 70000);
    EXPECT_EQ(ProjectFiles::readText(path)->size(), ProjectFiles::textReadLimit);

    writeFile(path, "ok \xff\xfe end");
    EXPECT_EQ(ProjectFiles::readText(path), QStringLiteral("ok \ufffd\ufffd end"));

    writeFile(path, "");
    EXPECT_EQ(ProjectFiles::readText(path), QString());
}

TEST(ProjectFiles, RefusesWhatIsNotARegularFile)
{
    TestEnvironment env;
    const int before = openDescriptorCount();
    const QString fifo = env.root() + QStringLiteral("/fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_EQ(ProjectFiles::readRegularFile(fifo, -1), std::nullopt);
    EXPECT_EQ(ProjectFiles::readRegularFile(env.root(), 100), std::nullopt);
    EXPECT_EQ(ProjectFiles::readText(QStringLiteral("/dev/zero")), std::nullopt);
    EXPECT_EQ(ProjectFiles::readText(env.root() + QStringLiteral("/missing")), std::nullopt);
    EXPECT_EQ(openDescriptorCount(), before);
}

} // namespace
