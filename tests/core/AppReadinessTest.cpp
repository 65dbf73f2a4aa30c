#include "core/AppReadiness.h"
#include "core/AppEntry.h"
#include "core/LoopbackURL.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using Kind = AppReadiness::Kind;

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(AppReadiness, TheDefaultIsNotWrittenAndAnAbsentOrNullKeyIsTheDefault)
{
    AppEntry entry;
    entry.id = QStringLiteral("web");
    EXPECT_FALSE(entry.toJSON().contains(QStringLiteral("readiness")));

    for (const char* text :
         {R"({"id":"a","name":"A","folder":"/f","command":"c"})",
          R"({"id":"a","name":"A","folder":"/f","command":"c","readiness":null})",
          R"({"id":"a","name":"A","folder":"/f","command":"c","readiness":{}})"}) {
        QStringList setAside;
        const auto read = AppEntry::fromJSON(object(text), &setAside);
        ASSERT_TRUE(read) << text;
        EXPECT_TRUE(read->readiness.isDefault()) << text;
        EXPECT_TRUE(setAside.isEmpty()) << text;
    }
}

TEST(AppReadiness, EachKindRoundTripsWithOnlyItsOwnKeys)
{
    const struct
    {
        AppReadiness readiness;
        const char* json;
    } cases[] = {
        {{Kind::automatic, {}, {}, 30}, R"({"kind":"auto","timeoutSeconds":30})"},
        {{Kind::url, QStringLiteral("http://localhost:3000/health"), {}, 180},
         R"({"kind":"url","url":"http://localhost:3000/health"})"},
        {{Kind::output, {}, QStringLiteral("ready in * ms"), 180},
         R"({"kind":"output","pattern":"ready in * ms"})"},
        {{Kind::none, {}, {}, 180}, R"({"kind":"none"})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.readiness.toJSON(), object(c.json)) << c.json;
        EXPECT_EQ(AppReadiness::fromJSON(object(c.json)), c.readiness) << c.json;
    }
}

// A malformed key costs only itself: the entry is read with the default and the fault is told.
TEST(AppReadiness, AMalformedKeyIsSetAsideAndTheRestOfTheEntryKept)
{
    const char* malformed[] = {
        R"("fast")",
        R"({"kind":"soon"})",
        R"({"kind":7})",
        R"({"kind":"url"})",
        R"({"kind":"url","url":"http://example.com/health"})",
        R"({"kind":"url","url":"http://192.168.1.2:3000/"})",
        R"({"kind":"url","url":"ftp://localhost/"})",
        R"({"kind":"output"})",
        R"({"kind":"output","pattern":3})",
        R"({"timeoutSeconds":0})",
        R"({"timeoutSeconds":1.5})",
        R"({"timeoutSeconds":1e300})",
        R"({"timeoutSeconds":"60"})",
    };
    const QString longPattern(AppReadiness::maximumPatternLength + 1, QLatin1Char('x'));
    QStringList texts;
    for (const char* readiness : malformed)
        texts.append(QString::fromUtf8(readiness));
    texts.append(QStringLiteral(R"({"kind":"output","pattern":"%1"})").arg(longPattern));
    for (const QString& readiness : texts) {
        const QString text =
            QStringLiteral(R"({"id":"a","name":"A","folder":"/f","command":"c","notes":"n",)"
                           R"("readiness":%1})")
                .arg(readiness);
        QStringList setAside;
        const auto read =
            AppEntry::fromJSON(QJsonDocument::fromJson(text.toUtf8()).object(), &setAside);
        ASSERT_TRUE(read) << text.toStdString();
        EXPECT_TRUE(read->readiness.isDefault()) << text.toStdString();
        EXPECT_EQ(read->notes, QStringLiteral("n"));
        ASSERT_EQ(setAside.size(), 1) << text.toStdString();
        EXPECT_TRUE(setAside.first().contains(QStringLiteral("\"readiness\"")));
    }
}

TEST(AppReadiness, OnlyThisComputersHTTPAddressesAreProbed)
{
    for (const char* url : {"http://localhost:3000/health", "https://LOCALHOST/",
                            "http://127.0.0.1/", "http://127.8.9.10:81/x", "http://[::1]:8080/"})
        EXPECT_TRUE(LoopbackURL::parse(QString::fromUtf8(url))) << url;
    for (const char* url : {"http://example.com/", "http://localhost.example.com/",
                            "http://0.0.0.0:3000/", "http://10.0.0.1/", "file:///etc/passwd",
                            "localhost:3000", "", "http://user@evil.example/"})
        EXPECT_FALSE(LoopbackURL::parse(QString::fromUtf8(url))) << url;
}
