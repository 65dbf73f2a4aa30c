/*
 * Puts a fake file manager on the session bus under FileOpening's service name and path, recording
 * the URIs of each ShowItems call in order. Its connection has a unique name, so the destructor
 * closes only it.
 */
#include "FakeFileManager.h"

#include "ui/envedit/FileOpening.h"

#include <QUuid>

FakeFileManager::FakeFileManager()
    : m_connectionName(QStringLiteral("fake-file-manager-") + QUuid::createUuid().toString())
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
{
    // The service is claimed only after the object is registered; registered() is false if any
    // step failed.
    m_registered =
        m_connection.isConnected()
        && m_connection.registerObject(QString::fromLatin1(FileOpening::fileManagerPath), this,
                                       QDBusConnection::ExportAllSlots)
        && m_connection.registerService(QString::fromLatin1(FileOpening::fileManagerService));
}

FakeFileManager::~FakeFileManager()
{
    m_connection.unregisterService(QString::fromLatin1(FileOpening::fileManagerService));
    m_connection.unregisterObject(QString::fromLatin1(FileOpening::fileManagerPath));
    QDBusConnection::disconnectFromBus(m_connectionName);
}

void FakeFileManager::ShowItems(const QStringList& uris, const QString&)
{
    m_shown.append(uris);
}
