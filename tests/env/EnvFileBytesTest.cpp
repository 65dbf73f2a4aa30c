#include "env/EnvFileBytes.h"
#include "EnvStoreTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// What someone else may leave in a project folder under the name of a .env file. Each case
// would hold the test forever, or read without end, if the read waited for a writer or trusted
// the name.
namespace {

const QString notAFile = QStringLiteral("non è un file normale");
const QString tooLarge = QStringLiteral("il file supera i 16 MB");

QByteArray ofSize(qint64 size)
{
    QByteArray bytes = "A=1\n";
    bytes.append(QByteArray(size - bytes.size(), '#'));
    return bytes;
}

TEST(EnvFileBytes, ReadsOnlyRegularFilesUpToTheBound)
{
    StoreFixture fixture;
    const QString fifo = fixture.folder + QStringLiteral("/fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = fixture.folder + QStringLiteral("/device");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const QString atBound = fixture.folder + QStringLiteral("/at-bound");
    writeFile(atBound, ofSize(EnvFileBytes::maxSize));
    const QString overBound = fixture.folder + QStringLiteral("/over-bound");
    writeFile(overBound, ofSize(17 * 1024 * 1024));

    struct Case
    {
        QString path;
        std::expected<qint64, QString> expected;
    };
    const QList<Case> cases{
        {fifo, std::unexpected(notAFile)},
        {device, std::unexpected(notAFile)},
        {fixture.folder, std::unexpected(notAFile)},
        {overBound, std::unexpected(tooLarge)},
        {atBound, EnvFileBytes::maxSize},
    };
    for (const Case& c : cases) {
        const auto bytes = EnvFileBytes::read(c.path);
        ASSERT_EQ(bytes.has_value(), c.expected.has_value()) << c.path.toStdString();
        if (bytes)
            EXPECT_EQ(bytes->size(), *c.expected);
        else
            EXPECT_EQ(bytes.error(), c.expected.error());
    }
}

TEST(EnvFileBytes, TheStoreRefusesAFIFONamedDotEnvForReadingAndWriting)
{
    StoreFixture fixture;
    ASSERT_EQ(::mkfifo(QFile::encodeName(fixture.file).constData(), 0600), 0);
    const auto loaded = fixture.store.load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().description(),
              QStringLiteral("Impossibile leggere il file: ") + notAFile);

    const auto written = fixture.store.write(documentOf("A=1\n"), std::nullopt, true);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), EnvStoreError::readFailed(notAFile));
    struct stat status
    {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(fixture.file).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(EnvFileBytes, TheStoreRefusesAFileOverTheBound)
{
    StoreFixture fixture;
    writeFile(fixture.file, ofSize(17 * 1024 * 1024));
    const auto loaded = fixture.store.load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().description(),
              QStringLiteral("Impossibile leggere il file: ") + tooLarge);
}

} // namespace
