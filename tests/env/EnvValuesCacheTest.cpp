#include "env/EnvValuesCache.h"
#include "env/EnvDiscovery.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Long enough that the calls right after a write (even on a loaded machine) still see it as
// fresh, short enough not to hold the test for seconds.
constexpr std::chrono::milliseconds shortSettleAge{800};

// A folder whose files are listed and read through a cache with a short settle age, counting
// every listing and read.
class CountedFolder
{
public:
    explicit CountedFolder(QString folder)
        : m_folder(std::move(folder))
        , m_cache(shortSettleAge)
    {}

    QMap<QString, QString> values()
    {
        return m_cache.values(
            m_folder, m_folder,
            [this] {
                ++listings;
                QStringList paths;
                for (const QString& name : QDir(m_folder).entryList(
                         {QStringLiteral(".env*")}, QDir::Files | QDir::Hidden, QDir::Name))
                    paths.append(m_folder + QLatin1Char('/') + name);
                return paths;
            },
            [this](const QString& path) -> std::optional<QByteArray> {
                ++reads;
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    return std::nullopt;
                return file.readAll();
            },
            [](const QList<QByteArray>& contents) {
                QMap<QString, QString> values;
                for (const QByteArray& content : contents) {
                    for (const QByteArray& line : content.split('\n')) {
                        const qsizetype equals = line.indexOf('=');
                        if (equals > 0 && !values.contains(QString::fromUtf8(line.left(equals))))
                            values.insert(QString::fromUtf8(line.left(equals)),
                                          QString::fromUtf8(line.mid(equals + 1)));
                    }
                }
                return values;
            });
    }

    int listings = 0;
    int reads = 0;

private:
    QString m_folder;
    EnvValuesCache m_cache;
};

QMap<QString, QString> port(const QString& value)
{
    return {{QStringLiteral("PORT"), value}};
}

} // namespace

TEST(EnvValuesCache, KeepsSettledFilesAndSeesEveryLaterChange)
{
    TestEnvironment environment;
    const QString folder = environment.root() + QStringLiteral("/web");
    writeFile(folder + QStringLiteral("/.env"), "PORT=3000\n");
    CountedFolder cache(folder);

    // Just written: its times could still be given to a change, so nothing is kept.
    EXPECT_EQ(cache.values(), port(QStringLiteral("3000")));
    EXPECT_EQ(cache.values(), port(QStringLiteral("3000")));
    EXPECT_EQ(cache.reads, 2);

    std::this_thread::sleep_for(shortSettleAge + std::chrono::milliseconds(200));
    EXPECT_EQ(cache.values(), port(QStringLiteral("3000")));
    EXPECT_EQ(cache.values(), port(QStringLiteral("3000")));
    EXPECT_EQ(cache.reads, 3);
    EXPECT_EQ(cache.listings, 3);

    // Rewritten in place with the same size: its change time moves on.
    {
        QFile file(folder + QStringLiteral("/.env"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write("PORT=3001\n"), 10);
    }
    EXPECT_EQ(cache.values(), port(QStringLiteral("3001")));

    // A new file in the folder changes the listing.
    writeFile(folder + QStringLiteral("/.env.local"), "PORT=4000\nHOST=dev\n");
    EXPECT_EQ(cache.values(),
              (QMap<QString, QString>{{QStringLiteral("PORT"), QStringLiteral("3001")},
                                      {QStringLiteral("HOST"), QStringLiteral("dev")}}));
    EXPECT_EQ(cache.listings, 5);

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/.env")));
    EXPECT_EQ(cache.values(),
              (QMap<QString, QString>{{QStringLiteral("PORT"), QStringLiteral("4000")},
                                      {QStringLiteral("HOST"), QStringLiteral("dev")}}));
}

// Through the shared cache and its real settle age.
TEST(EnvValuesCache, AppAddressesFollowEditsMadeRightAfterAResolution)
{
    TestEnvironment environment;
    AppEntry app;
    app.folder = environment.root() + QStringLiteral("/api");
    app.url = QStringLiteral("http://localhost:${PORT}");
    writeFile(app.folder + QStringLiteral("/.env"), "PORT=3000\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    ASSERT_EQ(appURLResolution(app)->text, QStringLiteral("http://localhost:3000"));

    for (const char* next : {"PORT=3001\n", "PORT=3002\n", "PORT=3003\n"}) {
        writeFile(app.folder + QStringLiteral("/.env"), next);
        EXPECT_EQ(appURLResolution(app)->text,
                  QStringLiteral("http://localhost:") + QString::fromLatin1(next).mid(5, 4));
    }
}
