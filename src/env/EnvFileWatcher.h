#pragma once

#include "core/FileWatchError.h"
#include "core/InotifyHub.h"
#include "core/InotifyWatch.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// Notices changes of one .env file made by other programs (saved in place, saved by writing a
// new file and renaming it over the old one, deleted, re-created) and runs the action on the
// main thread 0.15 s after the last change of a burst. Watches the file and its folder; any
// event in the folder counts too. A file or folder that does not exist or cannot be opened is
// simply not watched; a watch refused past a system limit is an error() the owner shows.
// Nothing runs after the watcher is gone.
class EnvFileWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int debounceMs = 150;

    EnvFileWatcher(QString filePath, std::function<void()> onChange, QObject* parent = nullptr);
    ~EnvFileWatcher() override;

    [[nodiscard]] const QString& filePath() const { return m_filePath; }
    // Whether the file itself is watched now (it is not while it does not exist).
    [[nodiscard]] bool hasFileSource() const { return m_fileWatch.isActive(); }
    [[nodiscard]] bool hasDirectorySource() const { return m_directoryWatch.isActive(); }
    // Why changes are not followed in full: the inotify instance, or a watch, was refused past a
    // system limit. Cleared when the file's watch is made again after such a failure.
    [[nodiscard]] std::optional<FileWatchError> error() const;

Q_SIGNALS:
    void errorChanged();

private:
    void handleEvents(const QList<InotifyHub::Event>& events);
    void watchFile();
    [[nodiscard]] std::optional<InotifyWatch> watchPath(const QString& path, std::uint32_t mask,
                                                        std::optional<FileWatchError>& failure);
    void setFailure(std::optional<FileWatchError>& slot, std::optional<FileWatchError> failure);

    QString m_filePath;
    std::function<void()> m_onChange;
    QTimer m_pending;
    std::shared_ptr<InotifyHub> m_hub;
    // After the hub, so that they are dropped before it.
    InotifyWatch m_directoryWatch;
    InotifyWatch m_fileWatch;
    std::optional<FileWatchError> m_hubFailure;
    std::optional<FileWatchError> m_directoryFailure;
    std::optional<FileWatchError> m_fileFailure;
};
