#include "core/JSONFile.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(JSONFile, FormatsSortedWithTwoSpacesAndUnescapedSlashes)
{
    const QJsonObject object{
        {QStringLiteral("zeta"), QJsonArray{1, 2.5, true, QJsonValue()}},
        {QStringLiteral("alpha"), QStringLiteral("/a/b \"q\" \\ \n è")},
        {QStringLiteral("Beta"), QJsonObject{{QStringLiteral("x"), QJsonArray()}}},
        {QStringLiteral("empty"), QJsonObject()},
        {QStringLiteral("when"), 787654321.123},
    };
    const QByteArray expected = "{\n"
                                "  \"Beta\" : {\n"
                                "    \"x\" : []\n"
                                "  },\n"
                                "  \"alpha\" : \"/a/b \\\"q\\\" \\\\ \\n \xC3\xA8\",\n"
                                "  \"empty\" : {},\n"
                                "  \"when\" : 787654321.123,\n"
                                "  \"zeta\" : [\n"
                                "    1,\n"
                                "    2.5,\n"
                                "    true,\n"
                                "    null\n"
                                "  ]\n"
                                "}";
    EXPECT_EQ(JSONFile::formatSorted(object), expected);
}

TEST(JSONFile, ControlCharactersAreEscapedAsUnicode)
{
    EXPECT_EQ(JSONFile::formatSorted(QString(QChar(1))), "\"\\u0001\"");
}

TEST(JSONFile, AtomicWriteCreatesFoldersAndReplaces)
{
    TestEnvironment env;
    const QString path = env.root() + QStringLiteral("/a/b/c.json");
    ASSERT_TRUE(JSONFile::writeAtomically(path, "one"));
    ASSERT_TRUE(JSONFile::writeAtomically(path, "two"));
    EXPECT_EQ(readFile(path), "two");
    EXPECT_EQ(QDir(env.root() + QStringLiteral("/a/b")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("c.json")});
}

TEST(JSONFile, AtomicWriteKeepsTheLinksAndTheModeOfTheFileItReplaces)
{
    TestEnvironment env;
    const QString real = env.root() + QStringLiteral("/dotfiles/apps.json");
    const QString link = env.root() + QStringLiteral("/data/apps.json");
    writeFile(real, "old");
    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(QDir().mkpath(env.root() + QStringLiteral("/data")));
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(JSONFile::writeAtomically(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), "new");
    EXPECT_EQ(QFile::permissions(real) & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
}

TEST(JSONFile, FailedWriteLeavesTheOldFileWhole)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions; the directory case below covers it";
    TestEnvironment env;
    const QString folder = env.root() + QStringLiteral("/locked");
    writeFile(folder + QStringLiteral("/f.json"), "old");
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(JSONFile::writeAtomically(folder + QStringLiteral("/f.json"), "new"));
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readFile(folder + QStringLiteral("/f.json")), "old");
}

TEST(JSONFile, WriteOverADirectoryFailsAndKeepsIt)
{
    TestEnvironment env;
    const QString path = env.root() + QStringLiteral("/dir.json");
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    const auto result = JSONFile::writeAtomically(path, "x");
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().isEmpty());
    EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inside")).isDir());
}
