#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

// Listens, on a bus connection of its own, to the launcher-entry "Update" signals that anyone
// sends, as a dock does.
class BadgeObserver : public QObject
{
    Q_OBJECT

public:
    struct Update
    {
        QString appURI;
        qint64 count = 0;
        bool countVisible = false;
        // Docks read count as a 64-bit integer only.
        bool countIsInt64 = false;
    };

    BadgeObserver();
    ~BadgeObserver() override;

    [[nodiscard]] bool isListening() const { return m_listening; }
    [[nodiscard]] const QList<Update>& updates() const { return m_updates; }

public Q_SLOTS:
    void onUpdate(const QString& appURI, const QVariantMap& properties);

private:
    QDBusConnection m_connection;
    bool m_listening = false;
    QList<Update> m_updates;
};
