#include "core/AppEntry.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

TEST(AppEntry, OptionalFieldsAreLeftOutAndDefaulted)
{
    AppEntry entry;
    entry.id = QStringLiteral("web");
    entry.name = QStringLiteral("Web");
    entry.folder = QStringLiteral("/p");
    entry.command = QStringLiteral("npm run dev");
    const QJsonObject json = entry.toJSON();
    EXPECT_FALSE(json.contains(QStringLiteral("url")));
    EXPECT_FALSE(json.contains(QStringLiteral("browserBundleID")));
    EXPECT_TRUE(json.contains(QStringLiteral("envFiles")));
    EXPECT_TRUE(json.contains(QStringLiteral("notes")));
    EXPECT_EQ(AppEntry::fromJSON(json), entry);

    const auto minimal = AppEntry::fromJSON(
        QJsonDocument::fromJson(R"({"id":"a","name":"A","folder":"/f","command":"c"})").object());
    ASSERT_TRUE(minimal);
    EXPECT_EQ(minimal->notes, QString());
    EXPECT_TRUE(minimal->envFiles.isEmpty());
}

TEST(AppEntry, WrongTypesAreRefused)
{
    for (const char* text : {R"({"name":"A","folder":"/f","command":"c"})",
                             R"({"id":1,"name":"A","folder":"/f","command":"c"})",
                             R"({"id":"a","name":"A","folder":"/f","command":"c","url":3})",
                             R"({"id":"a","name":"A","folder":"/f","command":"c","envFiles":[1]})",
                             R"({"id":"a","name":"A","folder":"/f","command":"c","notes":[]})"}) {
        EXPECT_FALSE(AppEntry::fromJSON(QJsonDocument::fromJson(text).object())) << text;
    }
}
