/*
 * Asks the session's file manager over D-Bus to show the folder selected in its parent, and opens
 * that parent with the desktop's URL handler when the call comes back with an error.
 */
#include "ui/components/FolderReveal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace FolderReveal {

void reveal(const QString& folder, QDBusConnection bus)
{
    // cleanPath drops a trailing slash: "/home/u/proj/" becomes "/home/u/proj", whose absolutePath
    // is "/home/u". Without it the result would be the folder itself.
    const QString parent = QFileInfo(QDir::cleanPath(folder)).absolutePath();
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(service), QString::fromLatin1(path),
                                       QString::fromLatin1(service), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(folder).toString()} << QString();
    // The watcher has no parent, so the deleteLater in the finished handler is what frees it.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [parent](QDBusPendingCallWatcher* done) {
                         if (done->isError())
                             QDesktopServices::openUrl(QUrl::fromLocalFile(parent));
                         done->deleteLater();
                     });
}

} // namespace FolderReveal
