#pragma once

#include "core/UniqueFD.h"

#include <QList>
#include <QObject>

#include <memory>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and the like into a Qt signal on the main thread. The handler only
// writes the signal's number into a pipe that the event loop watches, so nothing runs inside
// the handler itself. One watcher at a time; the default actions come back when it goes.
class SignalWatcher : public QObject
{
    Q_OBJECT

public:
    explicit SignalWatcher(const QList<int>& signalNumbers, QObject* parent = nullptr);
    ~SignalWatcher() override;
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    // False when the pipe could not be made or another watcher is installed.
    [[nodiscard]] bool isWatching() const { return static_cast<bool>(m_notifier); }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void drain();

    QList<int> m_signalNumbers;
    UniqueFD m_readEnd;
    UniqueFD m_writeEnd;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
