#include "env/EnvDiscovery.h"

#include <gtest/gtest.h>

namespace {

TEST(URLResolution, ReplacesPlaceholders)
{
    struct Case
    {
        const char* urlTemplate;
        QMap<QString, QString> values;
        const char* text;
        QStringList missing;
    };
    const QMap<QString, QString> port4000{{"PORT", "4000"}};
    const QMap<QString, QString> emptyPort{{"PORT", ""}};
    const Case cases[] = {
        {"http://localhost:3000", {}, "http://localhost:3000", {}},
        {"", {}, "", {}},
        {"http://localhost:${PORT:-3000}", port4000, "http://localhost:4000", {}},
        {"http://localhost:${PORT:-3000}", {}, "http://localhost:3000", {}},
        {"http://localhost:${PORT:-3000}", emptyPort, "http://localhost:3000", {}},
        {"http://${HOST}:${PORT}", {}, "http://${HOST}:${PORT}", {"HOST", "PORT"}},
        {"${PORT}", emptyPort, "${PORT}", {"PORT"}},
        {"${PORT:-}", {}, "", {}},
        {"http://localhost:${PORT", {}, "http://localhost:${PORT", {}},
        {"${A}/${B}/${A}", {}, "${A}/${B}/${A}", {"A", "B"}},
        {"${A:-${B}}", {}, "${B}", {}},
        {"${A:-x:-y}", {}, "x:-y", {}},
        {"${ PORT }", port4000, "${ PORT }", {" PORT "}},
        {"${port}", port4000, "${port}", {"port"}},
        {"${}", {}, "${}", {""}},
        {"$PORT ${PORT}$", port4000, "$PORT 4000$", {}},
        {"${X}", {{"X", "${PORT}"}}, "${PORT}", {}},
    };
    for (const Case& c : cases) {
        const URLResolution resolution =
            resolveURLTemplate(QString::fromUtf8(c.urlTemplate), c.values);
        EXPECT_EQ(resolution.urlTemplate, QString::fromUtf8(c.urlTemplate));
        EXPECT_EQ(resolution.text, QString::fromUtf8(c.text)) << c.urlTemplate;
        EXPECT_EQ(resolution.missing, c.missing) << c.urlTemplate;
    }
}

TEST(URLResolution, GivesAURLOnlyForCompleteTextWithAScheme)
{
    const auto urlOf = [](const char* text, QStringList missing = {}) {
        return URLResolution{QString(), QString::fromUtf8(text), missing}.url();
    };
    EXPECT_EQ(urlOf("http://localhost:3000"), std::optional(QUrl("http://localhost:3000")));
    EXPECT_EQ(urlOf("https://example.test/a?b=c"),
              std::optional(QUrl("https://example.test/a?b=c")));
    EXPECT_EQ(urlOf("localhost"), std::nullopt);
    EXPECT_EQ(urlOf(""), std::nullopt);
    EXPECT_EQ(urlOf("/path/only"), std::nullopt);
    EXPECT_EQ(urlOf("http://local host:3000"), std::nullopt);
    EXPECT_EQ(urlOf("http://localhost:3000", {"PORT"}), std::nullopt);
}

} // namespace
