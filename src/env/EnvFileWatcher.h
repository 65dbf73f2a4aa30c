#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QSocketNotifier;

// Notices changes of one .env file made by other programs (saved in place, saved by writing a
// new file and renaming it over the old one, deleted, re-created) and runs the action on the
// main thread 0.15 s after the last change of a burst. Watches the file and its folder; any
// event in the folder counts too. Something that cannot be watched is simply not watched.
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
    [[nodiscard]] bool hasFileSource() const { return m_fileWatch >= 0; }
    [[nodiscard]] bool hasDirectorySource() const { return m_directoryWatch >= 0; }

private:
    void readEvents();
    void handleEvent();
    void watchFile();

    QString m_filePath;
    std::function<void()> m_onChange;
    int m_inotify = -1;
    int m_fileWatch = -1;
    int m_directoryWatch = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_pending;
};
