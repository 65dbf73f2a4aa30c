#include "core/CrashNotifier.h"

#include "FakeNotificationService.h"
#include "TestEnvironment.h"
#include "core/ApplicationID.h"
#include "core/Preferences.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QRegularExpression>
#include <QThread>

#include <gmock/gmock.h>

namespace {

class CrashNotifierTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_service.registered()); }

    CrashNotifier makeNotifier()
    {
        return CrashNotifier([this](std::optional<QString> appID) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            m_routed.append(appID);
        });
    }

    bool waitForNotifications(qsizetype count)
    {
        return waitUntil([&] { return m_service.notifications().size() >= count; }, 10000);
    }

    TestEnvironment m_environment;
    FakeNotificationService m_service;
    QList<std::optional<QString>> m_routed;
};

TEST_F(CrashNotifierTest, PostsTheExitWithItsReasonAndAClickAction)
{
    auto notifier = makeNotifier();
    notifier.notify(QStringLiteral("web-shop"), QStringLiteral("Web Shop"),
                    QStringLiteral("Terminata dal segnale 9 (Killed)"));
    ASSERT_TRUE(waitForNotifications(1));

    const auto& shown = m_service.notifications().first();
    EXPECT_EQ(shown.appName, QStringLiteral("Orvane Deploy"));
    EXPECT_EQ(shown.replacesID, 0U);
    EXPECT_EQ(shown.summary, QStringLiteral("Web Shop si è interrotta"));
    EXPECT_EQ(shown.body, QStringLiteral("Terminata dal segnale 9 (Killed)"));
    EXPECT_EQ(shown.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Mostra")}));
    EXPECT_EQ(shown.hints.value(QStringLiteral("desktop-entry")).toString(),
              ApplicationID::value());
    EXPECT_EQ(shown.hints.value(QStringLiteral("sound-name")).toString(),
              QStringLiteral("dialog-warning"));

    ASSERT_TRUE(waitUntil([&] { return notifier.posted().contains(shown.id); }));
    const CrashNotifier::Posted posted = notifier.posted().value(shown.id);
    EXPECT_EQ(posted.appID, QStringLiteral("web-shop"));
    static const QRegularExpression identifier(QStringLiteral(
        "^exit-web-shop-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    EXPECT_TRUE(identifier.match(posted.identifier).hasMatch()) << posted.identifier.toStdString();
}

TEST_F(CrashNotifierTest, EveryExitIsANotificationOfItsOwn)
{
    auto notifier = makeNotifier();
    notifier.notify(QStringLiteral("api"), QStringLiteral("API"),
                    QStringLiteral("Codice di uscita 1"));
    notifier.notify(QStringLiteral("api"), QStringLiteral("API"),
                    QStringLiteral("Codice di uscita 2"));
    ASSERT_TRUE(waitUntil([&] { return notifier.posted().size() == 2; }, 10000));

    ASSERT_EQ(m_service.notifications().size(), 2);
    EXPECT_EQ(m_service.notifications().at(0).replacesID, 0U);
    EXPECT_EQ(m_service.notifications().at(1).replacesID, 0U);
    const auto posted = notifier.posted().values();
    EXPECT_NE(posted.at(0).identifier, posted.at(1).identifier);
    EXPECT_EQ(posted.at(0).appID, QStringLiteral("api"));
    EXPECT_EQ(posted.at(1).appID, QStringLiteral("api"));
}

TEST_F(CrashNotifierTest, AnAppWithoutANameIsNamedByItsIdentifier)
{
    auto notifier = makeNotifier();
    notifier.notify(QStringLiteral("worker-7"), QString(), QStringLiteral("Codice di uscita 3"));
    ASSERT_TRUE(waitForNotifications(1));
    EXPECT_EQ(m_service.notifications().first().summary,
              QStringLiteral("worker-7 si è interrotta"));
}

TEST_F(CrashNotifierTest, OnlyAnExplicitNoStopsNotifications)
{
    struct Case
    {
        std::optional<QJsonValue> stored;
        bool posts;
    };
    const Case cases[] = {
        {std::nullopt, true},       {QJsonValue(true), true},
        {QJsonValue(false), false}, {QJsonValue(QStringLiteral("false")), true},
        {QJsonValue(0), true},
    };
    auto notifier = makeNotifier();
    Preferences preferences;
    QStringList expected;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QString key = QStringLiteral("notifiesUnexpectedExits");
        ASSERT_TRUE(cases[i].stored ? preferences.setValue(key, *cases[i].stored)
                                    : preferences.remove(key));
        const QString reason = QStringLiteral("case %1").arg(i);
        notifier.notify(QStringLiteral("app"), QStringLiteral("App"), reason);
        if (cases[i].posts)
            expected.append(reason);
    }
    // Posts travel in order, so once the last one arrived every earlier one has too.
    ASSERT_TRUE(waitForNotifications(expected.size()));
    QStringList bodies;
    for (const auto& shown : m_service.notifications())
        bodies.append(shown.body);
    EXPECT_EQ(bodies, expected);
}

TEST_F(CrashNotifierTest, AClickOnOneOfOursShowsThatApp)
{
    auto notifier = makeNotifier();
    notifier.notify(QStringLiteral("first"), QStringLiteral("First"),
                    QStringLiteral("Codice di uscita 1"));
    notifier.notify(QStringLiteral("second"), QStringLiteral("Second"),
                    QStringLiteral("Codice di uscita 1"));
    ASSERT_TRUE(waitUntil([&] { return notifier.posted().size() == 2; }, 10000));
    const uint first = m_service.notifications().at(0).id;
    const uint second = m_service.notifications().at(1).id;

    // Another program's notification, a button that is not the click, and a closed one of ours
    // are no reason to show anything.
    m_service.emitActionInvoked(second + 100, QStringLiteral("default"));
    m_service.emitActionInvoked(first, QStringLiteral("snooze"));
    m_service.emitNotificationClosed(first, 1);
    m_service.emitActionInvoked(first, QStringLiteral("default"));
    m_service.click(second);

    ASSERT_TRUE(waitUntil([&] { return !m_routed.isEmpty(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return notifier.posted().isEmpty(); }, 10000));
    EXPECT_EQ(m_routed, (QList<std::optional<QString>>{QStringLiteral("second")}));
}

TEST_F(CrashNotifierTest, ClicksSentByAnyoneButTheServiceAreIgnored)
{
    auto notifier = makeNotifier();
    notifier.notify(QStringLiteral("web"), QStringLiteral("Web"),
                    QStringLiteral("Codice di uscita 1"));
    ASSERT_TRUE(waitUntil([&] { return notifier.posted().size() == 1; }, 10000));
    const uint id = m_service.notifications().first().id;

    const QString name = QStringLiteral("impostor");
    {
        QDBusConnection impostor = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("ActionInvoked"));
        signal << id << QStringLiteral("default");
        ASSERT_TRUE(impostor.send(signal));
        // A round trip through the bus: the signal has been handed on before the next click.
        impostor.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    }
    QDBusConnection::disconnectFromBus(name);
    m_service.emitActionInvoked(id, QStringLiteral("snooze"));
    m_service.emitNotificationClosed(id, 2);

    ASSERT_TRUE(waitUntil([&] { return notifier.posted().isEmpty(); }, 10000));
    EXPECT_TRUE(m_routed.isEmpty());
}

TEST(CrashNotifierWithoutService, PostsNothingAndCarriesOn)
{
    TestEnvironment environment;
    QList<std::optional<QString>> routed;
    CrashNotifier notifier([&](std::optional<QString> appID) { routed.append(appID); });
    notifier.notify(QStringLiteral("lost"), QStringLiteral("Lost"),
                    QStringLiteral("Codice di uscita 1"));
    // A round trip on the same connection: the bus has refused the post before anyone serves it.
    QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));

    // A service that appears later gets the next exit, and only that one.
    FakeNotificationService service;
    ASSERT_TRUE(service.registered());
    notifier.notify(QStringLiteral("found"), QStringLiteral("Found"),
                    QStringLiteral("Codice di uscita 2"));
    ASSERT_TRUE(waitUntil([&] { return notifier.posted().size() == 1; }, 10000));
    ASSERT_EQ(service.notifications().size(), 1);
    EXPECT_EQ(service.notifications().first().summary, QStringLiteral("Found si è interrotta"));
    EXPECT_EQ(notifier.posted().begin()->appID, QStringLiteral("found"));
    EXPECT_TRUE(routed.isEmpty());
}

} // namespace
