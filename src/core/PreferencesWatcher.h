#pragma once

#include "core/FileWatchError.h"
#include "core/InotifyHub.h"
#include "core/InotifyWatch.h"
#include "core/Paths.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <expected>
#include <memory>

// Notices every change of the preferences file, whoever makes it: the program itself, an
// editor's atomic replace or in-place write, a deletion. Watches the file's folder (made when
// missing) for events about the file's name, and emits changed() on the main thread once a
// burst of them is over, so that an editor's several steps are read once.
class PreferencesWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int debounceMs = 100;

    explicit PreferencesWatcher(QString filePath = Paths::preferencesFile(),
                                QObject* parent = nullptr);
    ~PreferencesWatcher() override;

    // Starts watching; the error says why changes cannot be followed.
    [[nodiscard]] std::expected<void, FileWatchError> start();

Q_SIGNALS:
    void changed();
    // The folder went away and could not be watched again: later changes are not seen.
    void watchFailed(const FileWatchError& error);

private:
    void handleEvents(const QList<InotifyHub::Event>& events);

    QString m_filePath;
    QByteArray m_fileName;
    QTimer m_pending;
    std::shared_ptr<InotifyHub> m_hub;
    InotifyWatch m_folderWatch;
};
