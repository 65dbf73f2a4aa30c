#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// A file manager on the session bus (org.freedesktop.FileManager1), served from this process on a
// connection of its own, that records the items it is asked to show.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    FakeFileManager();
    ~FakeFileManager() override;

    [[nodiscard]] bool registered() const { return m_registered; }
    // The URIs of every ShowItems call, one list per call.
    [[nodiscard]] const QList<QStringList>& shown() const { return m_shown; }

public Q_SLOTS:
    void ShowItems(const QStringList& uris, const QString& startupID);

private:
    QString m_connectionName;
    QDBusConnection m_connection;
    bool m_registered = false;
    QList<QStringList> m_shown;
};
