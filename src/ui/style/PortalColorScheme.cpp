/*
 * Reads the desktop portal's colour-scheme setting over D-Bus and keeps following its change
 * signal. The constructor subscribes to SettingChanged, and read() asks once asynchronously,
 * trying ReadOne before the older Read. Both paths decode through prefersDarkFromValue and end in
 * setPrefersDark, which emits only on a real change. A change counter shared by the two paths lets
 * a signal that arrives while read() is waiting win over the reply.
 */
#include "ui/style/PortalColorScheme.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QPointer>
#include <QtDebug>

namespace {

// Builds a call of the given method on the Settings interface, with the namespace and the key as
// its two string arguments; ReadOne and Read both take that form.
QDBusMessage readCall(const char* method)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(PortalColorScheme::service),
        QString::fromLatin1(PortalColorScheme::path),
        QString::fromLatin1(PortalColorScheme::interface), QString::fromLatin1(method));
    message << QString::fromLatin1(PortalColorScheme::settingNamespace)
            << QString::fromLatin1(PortalColorScheme::settingKey);
    return message;
}

// Read (the portal's first version) wraps the value in one more variant than ReadOne.
QVariant unwrap(QVariant value)
{
    // Peels off up to three layers, whether each arrives as a QDBusVariant or still as a raw
    // QDBusArgument that must be demarshalled; anything else ends the loop, so a plain number
    // passes through unchanged.
    for (int depth = 0; depth < 3; ++depth) {
        if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
            value = value.value<QDBusVariant>().variant();
        else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            QDBusVariant inner;
            value.value<QDBusArgument>() >> inner;
            value = inner.variant();
        } else
            break;
    }
    return value;
}

} // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(bus)
{
    // The slot's argument type must be known before the slot can be matched to the signal.
    qRegisterMetaType<QDBusVariant>();
    const bool following =
        m_bus.connect(QString::fromLatin1(service), QString::fromLatin1(path),
                      QString::fromLatin1(interface), QStringLiteral("SettingChanged"), this,
                      SLOT(settingChanged(QString, QString, QDBusVariant)));
    // A failed subscription is reported only when the bus itself is connected.
    if (!following && m_bus.isConnected())
        qWarning() << "The desktop's changes of appearance cannot be followed.";
}

std::optional<bool> PortalColorScheme::prefersDarkFromValue(const QVariant& value)
{
    const QVariant plain = unwrap(value);
    bool ok = false;
    // A value that does not convert to an unsigned number gives no answer; 1 gives true, and 0 or
    // 2 give false.
    const uint scheme = plain.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return scheme == 1;
}

QCoro::Task<> PortalColorScheme::read()
{
    if (!m_bus.isConnected())
        co_return;
    // The object may be deleted while a call is awaited, so the guard is checked after each
    // resumption before any member is touched.
    const QPointer<PortalColorScheme> self(this);
    const quint64 changesBefore = m_changes;
    std::optional<bool> answer;
    for (const char* method : {"ReadOne", "Read"}) {
        // Awaited as a named value: g++ 12 may destroy a non-trivial temporary of an awaited
        // expression twice.
        QDBusPendingCall call =
            m_bus.asyncCall(readCall(method), static_cast<int>(readTimeout.count()));
        const QDBusMessage reply = co_await call;
        if (!self)
            co_return;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            answer = prefersDarkFromValue(reply.arguments().constFirst());
            break;
        }
        // Only an older portal without ReadOne is worth a second try.
        if (reply.errorName() != QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"))
            break;
    }
    // The reply is applied only if no SettingChanged arrived after read() began, because that
    // signal carries a newer value than the one the portal read.
    if (answer && m_changes == changesBefore)
        setPrefersDark(*answer);
}

void PortalColorScheme::settingChanged(const QString& group, const QString& key,
                                       const QDBusVariant& value)
{
    if (group != QLatin1String(settingNamespace) || key != QLatin1String(settingKey))
        return;
    const std::optional<bool> dark = prefersDarkFromValue(value.variant());
    if (!dark)
        return;
    ++m_changes;
    setPrefersDark(*dark);
}

void PortalColorScheme::setPrefersDark(bool prefersDark)
{
    if (m_prefersDark == prefersDark)
        return;
    m_prefersDark = prefersDark;
    Q_EMIT prefersDarkChanged(prefersDark);
}
