#include "env/EnvValuesCache.h"
#include "env/EnvDiscovery.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

// The time as the test tells it: the real time when made, moved on only by advance(). Files
// written "now" are given its time, so that their times and the cache's present agree however
// fast the test runs (the kernel's own time stamps move in coarse steps).
class TestClock
{
public:
    void advance(std::chrono::milliseconds by) { m_now += by; }
    [[nodiscard]] EnvValuesCache::Clock function() const
    {
        return [this] { return m_now; };
    }

    // Gives the path the clock's present as its modification time; its change time stays the
    // kernel's.
    void stamp(const QString& path) const
    {
        const auto since =
            std::chrono::duration_cast<std::chrono::nanoseconds>(m_now.time_since_epoch()).count();
        const timespec time{since / 1'000'000'000, since % 1'000'000'000};
        const timespec times[2] = {time, time};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0)
            << path.toStdString();
    }

    // Writes the file as writeFile() does, at the clock's present.
    void write(const QString& path, const QByteArray& bytes) const
    {
        writeFile(path, bytes);
        stamp(path);
    }

private:
    std::chrono::system_clock::time_point m_now = std::chrono::system_clock::now();
};

// Long enough after a write for its times to have settled, whatever the pace of the test.
constexpr std::chrono::milliseconds muchLater = EnvValuesCache::settleAge + 1min;

// A folder whose files are listed and read through a cache on the test's clock, counting every
// listing and read.
class CountedFolder
{
public:
    CountedFolder(QString folder, const TestClock& clock)
        : m_folder(std::move(folder))
        , m_cache(clock.function())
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
    TestClock clock;
    const QString folder = environment.root() + QStringLiteral("/web");
    clock.write(folder + QStringLiteral("/.env"), "PORT=3000\n");
    CountedFolder cache(folder, clock);

    // Just written: its times could still be given to a change, so nothing is kept.
    EXPECT_EQ(cache.values(), port(QStringLiteral("3000")));
    EXPECT_EQ(cache.values(), port(QStringLiteral("3000")));
    EXPECT_EQ(cache.reads, 2);

    clock.advance(muchLater);
    EXPECT_EQ(cache.values(), port(QStringLiteral("3000")));
    EXPECT_EQ(cache.values(), port(QStringLiteral("3000")));
    EXPECT_EQ(cache.reads, 3);
    EXPECT_EQ(cache.listings, 3);

    // Rewritten in place with the same size: its times move on.
    {
        QFile file(folder + QStringLiteral("/.env"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write("PORT=3001\n"), 10);
    }
    clock.stamp(folder + QStringLiteral("/.env"));
    EXPECT_EQ(cache.values(), port(QStringLiteral("3001")));

    // A new file in the folder changes the listing.
    clock.write(folder + QStringLiteral("/.env.local"), "PORT=4000\nHOST=dev\n");
    EXPECT_EQ(cache.values(),
              (QMap<QString, QString>{{QStringLiteral("PORT"), QStringLiteral("3001")},
                                      {QStringLiteral("HOST"), QStringLiteral("dev")}}));
    EXPECT_EQ(cache.listings, 5);

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/.env")));
    EXPECT_EQ(cache.values(),
              (QMap<QString, QString>{{QStringLiteral("PORT"), QStringLiteral("4000")},
                                      {QStringLiteral("HOST"), QStringLiteral("dev")}}));
}

// Through the discovery of the app's files and the real settle age.
TEST(EnvValuesCache, AppAddressesFollowEditsMadeRightAfterAResolution)
{
    TestEnvironment environment;
    TestClock clock;
    EnvValuesCache cache(clock.function());
    AppEntry app;
    app.folder = environment.root() + QStringLiteral("/api");
    app.url = QStringLiteral("http://localhost:${PORT}");
    const auto address = [&] { return resolveURLTemplate(*app.url, mergedEnvValues(app, cache)); };
    clock.write(app.folder + QStringLiteral("/.env"), "PORT=3000\n");
    clock.advance(muchLater);
    ASSERT_EQ(address().text, QStringLiteral("http://localhost:3000"));

    // All three within the same instant, as fast edits are on a coarse clock.
    for (const char* next : {"PORT=3001\n", "PORT=3002\n", "PORT=3003\n"}) {
        clock.write(app.folder + QStringLiteral("/.env"), next);
        EXPECT_EQ(address().text,
                  QStringLiteral("http://localhost:") + QString::fromLatin1(next).mid(5, 4));
    }
}
