#include "agents/http/HTTPToken.h"

#include "TestEnvironment.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Runs on a private bus with no Secret Service at all.

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mode & 07777;
}

bool isToken(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hex.match(text).hasMatch();
}

} // namespace

TEST(HTTPToken, GeneratedTokensAre64LowerCaseHexDigits)
{
    const QString first = HTTPToken::generate();
    EXPECT_TRUE(isToken(first)) << first.toStdString();
    EXPECT_NE(first, HTTPToken::generate());
}

TEST(HTTPToken, NoSecretServiceAnswersOnThisBus)
{
    EXPECT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.secrets")));
}

TEST(HTTPToken, WithoutSecretServiceTheTokenGoesToAPrivateRuntimeFile)
{
    TestEnvironment env;
    HTTPToken keeper;
    const QString token = QCoro::waitFor(keeper.currentToken());
    EXPECT_TRUE(isToken(token));
    EXPECT_EQ(keeper.storage(), HTTPToken::Storage::runtimeFile);
    const QString file = env.root() + QStringLiteral("/runtime/Brevant/http-token");
    EXPECT_EQ(keeper.runtimeFilePath(), file);
    EXPECT_EQ(readFile(file), token.toUtf8());
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(file).absolutePath()), 0700u);
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    HTTPToken later;
    EXPECT_EQ(QCoro::waitFor(later.storedToken()), token);
    EXPECT_EQ(QCoro::waitFor(later.currentToken()), token);
}

TEST(HTTPToken, NewTokenReplacesTheKeptOne)
{
    TestEnvironment env;
    HTTPToken keeper;
    const QString old = QCoro::waitFor(keeper.currentToken());
    const QString renewed = QCoro::waitFor(keeper.newToken());
    EXPECT_NE(renewed, old);
    EXPECT_TRUE(isToken(renewed));
    EXPECT_EQ(QCoro::waitFor(keeper.currentToken()), renewed);
    HTTPToken other;
    EXPECT_EQ(QCoro::waitFor(other.storedToken()), renewed);
}

TEST(HTTPToken, TheActiveTokenIsReadOnceAndFollowsANewToken)
{
    TestEnvironment env;
    HTTPToken keeper;
    const QString stored = QCoro::waitFor(keeper.currentToken());
    HTTPToken server;
    EXPECT_EQ(QCoro::waitFor(server.activeToken()), stored);

    // Another program replacing the stored token does not change what this one checks against.
    HTTPToken other;
    const QString elsewhere = QCoro::waitFor(other.newToken());
    EXPECT_EQ(QCoro::waitFor(server.activeToken()), stored);

    const QString renewed = QCoro::waitFor(server.newToken());
    EXPECT_NE(renewed, elsewhere);
    EXPECT_EQ(QCoro::waitFor(server.activeToken()), renewed);
}

TEST(HTTPToken, WithoutRuntimeFolderTheTokenLivesInMemoryOnly)
{
    TestEnvironment env;
    HTTPToken keeper([] { return QString(); });
    EXPECT_EQ(QCoro::waitFor(keeper.storedToken()), std::nullopt);
    const QString token = QCoro::waitFor(keeper.currentToken());
    EXPECT_EQ(keeper.storage(), HTTPToken::Storage::memory);
    EXPECT_EQ(QCoro::waitFor(keeper.currentToken()), token);
    EXPECT_TRUE(keeper.runtimeFilePath().isEmpty());

    HTTPToken another([] { return QString(); });
    EXPECT_EQ(QCoro::waitFor(another.storedToken()), std::nullopt);
}

TEST(HTTPToken, RuntimeFileThatOthersCanReadIsNotTrusted)
{
    TestEnvironment env;
    HTTPToken keeper;
    const QString token = QCoro::waitFor(keeper.currentToken());
    ASSERT_EQ(::chmod(QFile::encodeName(keeper.runtimeFilePath()).constData(), 0644), 0);
    HTTPToken other;
    EXPECT_EQ(QCoro::waitFor(other.storedToken()), std::nullopt);
    const QString replaced = QCoro::waitFor(other.currentToken());
    EXPECT_NE(replaced, token);
    EXPECT_EQ(modeOf(keeper.runtimeFilePath()), 0600u);
}

TEST(HTTPToken, StorageChangeIsSignalledOnce)
{
    TestEnvironment env;
    HTTPToken keeper([] { return QString(); });
    int changes = 0;
    QObject::connect(&keeper, &HTTPToken::storageChanged, [&] { ++changes; });
    (void)QCoro::waitFor(keeper.newToken());
    (void)QCoro::waitFor(keeper.newToken());
    EXPECT_EQ(changes, 1);
}

TEST(HTTPToken, TwoFirstRequestsAtOnceShareOneReadAndOneToken)
{
    TestEnvironment env;
    HTTPToken keeper;
    QList<HTTPToken::Storage> changes;
    QObject::connect(&keeper, &HTTPToken::storageChanged,
                     [&](HTTPToken::Storage storage) { changes.append(storage); });
    // The second asks while the first is still waiting for the Secret Service's answer.
    QCoro::Task<QString> first = keeper.activeToken();
    QCoro::Task<QString> second = keeper.activeToken();
    const QString a = QCoro::waitFor(first);
    const QString b = QCoro::waitFor(second);
    EXPECT_TRUE(isToken(a));
    EXPECT_EQ(b, a);
    EXPECT_EQ(readFile(keeper.runtimeFilePath()), a.toUtf8());
    // Made once and put in the runtime file, never reported as kept in memory on the way.
    EXPECT_EQ(changes, QList<HTTPToken::Storage>{HTTPToken::Storage::runtimeFile});
}

TEST(HTTPToken, AnOperationOutlivingItsKeeperEndsWithNothing)
{
    struct Case
    {
        const char* name;
        std::function<QCoro::Task<QString>(HTTPToken&)> start;
    };
    const Case cases[] = {
        {"storedToken",
         [](HTTPToken& keeper) -> QCoro::Task<QString> {
             co_return (co_await keeper.storedToken()).value_or(QString());
         }},
        {"currentToken", [](HTTPToken& keeper) { return keeper.currentToken(); }},
        {"newToken", [](HTTPToken& keeper) { return keeper.newToken(); }},
        {"activeToken", [](HTTPToken& keeper) { return keeper.activeToken(); }},
        {"activeTokenOf",
         [](HTTPToken& keeper) { return HTTPToken::activeTokenOf(QPointer<HTTPToken>(&keeper)); }},
    };
    for (const Case& c : cases) {
        TestEnvironment env;
        auto* keeper = new HTTPToken;
        const QString file = keeper->runtimeFilePath();
        // Suspended on the Secret Service when the keeper goes.
        QCoro::Task<QString> task = c.start(*keeper);
        delete keeper;
        EXPECT_EQ(QCoro::waitFor(task), QString()) << c.name;
        EXPECT_FALSE(QFile::exists(file)) << c.name;
    }
}
