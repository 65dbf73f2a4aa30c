#include "env/EnvDiscovery.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

struct Project
{
    TestEnvironment environment;
    AppEntry app;

    Project()
    {
        app.id = QStringLiteral("a1");
        app.name = QStringLiteral("App");
        app.folder = environment.root() + QStringLiteral("/project");
        app.command = QStringLiteral("npm run dev");
        QDir().mkpath(app.folder);
    }

    QString path(const QString& name) const { return app.folder + u'/' + name; }
    void write(const QString& name, const QByteArray& bytes) const { writeFile(path(name), bytes); }
};

TEST(EnvDiscovery, FindsTheEnvFilesOfTheFolder)
{
    Project p;
    for (const char* name : {".env", ".env.local", ".env.example", ".env.sample", ".env.template",
                             ".env.dist", ".env.test.example", ".envrc", "env", "x.env"})
        p.write(QString::fromUtf8(name), "A=1\n");
    QDir().mkpath(p.path(QStringLiteral(".env.d")));
    EXPECT_EQ(envFilePaths(p.app),
              (QStringList{p.path(QStringLiteral(".env")), p.path(QStringLiteral(".env.local"))}));
}

TEST(EnvDiscovery, OrdersDiscoveredFilesNaturallyWithDotEnvFirst)
{
    Project p;
    for (const char* name : {".env.production", ".env.10", ".env.Local2", ".env.2", ".env",
                             ".env.development", ".env.local10", ".env.local1"})
        p.write(QString::fromUtf8(name), "A=1\n");
    QStringList names;
    for (const EditableEnvFile& file : editableEnvFiles(p.app)) {
        EXPECT_TRUE(file.exists);
        EXPECT_EQ(file.url, p.path(file.name));
        names.append(file.name);
    }
    EXPECT_EQ(names, (QStringList{".env", ".env.2", ".env.10", ".env.development", ".env.local1",
                                  ".env.Local2", ".env.local10", ".env.production"}));
}

TEST(EnvDiscovery, KeepsTheConfiguredFilesInTheirOrder)
{
    Project p;
    p.write(QStringLiteral(".env"), "PORT=3000\nA=from-env\n");
    p.write(QStringLiteral("config/.env.local"), "PORT=4000\nB=from-local\n");
    QDir().mkpath(p.path(QStringLiteral("folder.env")));
    p.app.envFiles = QStringList{"config/.env.local", "missing.env", "folder.env", ".env"};

    EXPECT_EQ(envFilePaths(p.app), (QStringList{p.path(QStringLiteral("config/.env.local")),
                                                p.path(QStringLiteral(".env"))}));
    const QList<EditableEnvFile> expected{
        {QStringLiteral("config/.env.local"), p.path(QStringLiteral("config/.env.local")), true},
        {QStringLiteral("missing.env"), p.path(QStringLiteral("missing.env")), false},
        {QStringLiteral("folder.env"), p.path(QStringLiteral("folder.env")), true},
        {QStringLiteral(".env"), p.path(QStringLiteral(".env")), true},
    };
    EXPECT_EQ(editableEnvFiles(p.app), expected);
    const QMap<QString, QString> values{{"PORT", "4000"}, {"A", "from-env"}, {"B", "from-local"}};
    EXPECT_EQ(mergedEnvValues(p.app), values);
}

TEST(EnvDiscovery, TheFirstFileDefiningAKeyWins)
{
    Project p;
    p.write(QStringLiteral(".env"), "PORT=3000\nPORT=3001\n");
    p.write(QStringLiteral(".env.local"), "PORT=4000\nHOST=\"local\\thost\"\nM='a\nb'\n");
    const QMap<QString, QString> values{{"PORT", "3000"}, {"HOST", "local\thost"}, {"M", "a\nb"}};
    EXPECT_EQ(mergedEnvValues(p.app), values);
}

TEST(EnvDiscovery, SkipsFilesThatAreNotUTF8OrCannotBeRead)
{
    Project p;
    p.write(QStringLiteral(".env"), "PORT=\xFF\n");
    p.write(QStringLiteral(".env.local"), "PORT=4000\n");
    EXPECT_EQ(mergedEnvValues(p.app), (QMap<QString, QString>{{"PORT", "4000"}}));
}

TEST(EnvDiscovery, SkipsWhatIsNotARegularFileOrIsOverTheBound)
{
    Project p;
    // Larger than any .env file, and read whole it would define the key.
    QByteArray large = "SECRET_KEY=abcd\n";
    large.append(QByteArray(17 * 1024 * 1024, '#'));
    p.write(QStringLiteral(".env"), large);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), p.path(QStringLiteral(".env.device"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(p.path(QStringLiteral(".env.fifo"))).constData(), 0600),
              0);
    p.write(QStringLiteral(".env.local"), "PORT=4000\n");
    EXPECT_EQ(mergedEnvValues(p.app), (QMap<QString, QString>{{"PORT", "4000"}}));
}

TEST(EnvDiscovery, OffersANewDotEnvWhenThereIsNone)
{
    Project p;
    const QList<EditableEnvFile> expected{
        {QStringLiteral(".env"), p.path(QStringLiteral(".env")), false}};
    EXPECT_EQ(editableEnvFiles(p.app), expected);
    EXPECT_TRUE(envFilePaths(p.app).isEmpty());
    EXPECT_TRUE(mergedEnvValues(p.app).isEmpty());

    p.app.folder = p.environment.root() + QStringLiteral("/no-such-folder");
    EXPECT_EQ(editableEnvFiles(p.app).size(), 1);
    EXPECT_TRUE(mergedEnvValues(p.app).isEmpty());
}

TEST(EnvDiscovery, ResolvesTheAppURLFromItsFiles)
{
    Project p;
    EXPECT_EQ(appURLResolution(p.app), std::nullopt);

    p.app.url = QStringLiteral("http://localhost:${PORT:-3000}/${PATH_PART}");
    p.write(QStringLiteral(".env"), "PATH_PART=app\n");
    const auto fallback = appURLResolution(p.app);
    ASSERT_TRUE(fallback.has_value());
    EXPECT_EQ(fallback->text, QStringLiteral("http://localhost:3000/app"));

    p.write(QStringLiteral(".env.local"), "PORT=4000\n");
    const auto resolution = appURLResolution(p.app);
    ASSERT_TRUE(resolution.has_value());
    EXPECT_EQ(resolution->urlTemplate, *p.app.url);
    EXPECT_EQ(resolution->text, QStringLiteral("http://localhost:4000/app"));
    EXPECT_EQ(resolution->url(), std::optional(QUrl(QStringLiteral("http://localhost:4000/app"))));

    // The process environment plays no part.
    p.environment.set("PATH_PART", QByteArray("other"));
    p.environment.set("PORT", QByteArray("9999"));
    QFile::remove(p.path(QStringLiteral(".env")));
    EXPECT_EQ(appURLResolution(p.app)->missing, QStringList{QStringLiteral("PATH_PART")});
}

} // namespace
