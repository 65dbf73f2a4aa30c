#pragma once

#include "core/AppEntry.h"
#include "core/LogLine.h"
#include "core/OutputQueue.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class ProcessRunner;

// The run-time record of one app: its status, its log and the runner of its last start. Created
// by the process manager on first use and changed only by it, on the main thread.
class AppProcess : public QObject
{
    Q_OBJECT

public:
    struct Status
    {
        enum class Kind
        {
            stopped,
            running,
            stopping,
            failed
        };
        Kind kind = Kind::stopped;
        qint32 code = 0; // only for Failed

        [[nodiscard]] static Status stopped() { return {Kind::stopped, 0}; }
        [[nodiscard]] static Status running() { return {Kind::running, 0}; }
        [[nodiscard]] static Status stopping() { return {Kind::stopping, 0}; }
        [[nodiscard]] static Status failed(qint32 code) { return {Kind::failed, code}; }
        // Running or stopping: the app's group may still be alive.
        [[nodiscard]] bool isActive() const
        {
            return kind == Kind::running || kind == Kind::stopping;
        }
        bool operator==(const Status&) const = default;
    };

    // The log grows to this many lines and then drops back to keptLines in one step.
    static constexpr qsizetype maximumLines = 2200;
    static constexpr qsizetype keptLines = 2000;
    // The log's texts, plain and styled, may take this much memory; past it the oldest lines go
    // until keptBytes remain. An app that writes lines of many kilobytes would otherwise hold
    // 2200 of them, hundreds of MB. Eight MiB of UTF-16 is four million characters, more than
    // anyone reads back, and 2200 lines of up to some 1,900 characters each (half that with
    // colours, which keep a second copy) never reach it, so ordinary logs only meet the line cap.
    static constexpr qint64 maximumBytes = qint64{8} << 20;
    static constexpr qint64 keptBytes = qint64{7} << 20;
    // Output waiting for the main thread may take this much before its oldest batches go unseen.
    // A byte read becomes two in UTF-16, and waiting output sits in buffers at least half full,
    // so this much holds all that the log could keep of plain text. With the log itself, and the
    // moment a take decodes what waited, an app's output never holds more than some 30 MiB.
    static constexpr qint64 maximumWaitingBytes = maximumBytes;
    // While an app floods its output, the log takes it in at most this often, each time in one
    // step: twenty times a second is as fast as anyone reads a scrolling log, and the lines that
    // a step pushes out of the log are never decoded. Output after a quiet moment comes at once.
    static constexpr std::chrono::milliseconds outputInterval{50};

    explicit AppProcess(QString appID, QObject* parent = nullptr);
    ~AppProcess() override;

    [[nodiscard]] const QString& appID() const { return m_appID; }
    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] bool isActive() const { return m_status.isActive(); }
    // Oldest first.
    [[nodiscard]] const QList<LogLine>& lines() const { return m_lines; }
    [[nodiscard]] qint64 nextLineID() const { return m_nextLineID; }
    // The memory that the lines' texts take, as the byte cap counts it.
    [[nodiscard]] qint64 textBytes() const { return m_textBytes; }
    [[nodiscard]] static qint64 textBytes(const LogLine& line);
    // The app's name at its last start; empty before the first.
    [[nodiscard]] const QString& entryName() const { return m_entryName; }
    [[nodiscard]] bool stopRequested() const { return m_stopRequested; }
    [[nodiscard]] const std::optional<AppEntry>& restartEntry() const { return m_restartEntry; }
    [[nodiscard]] const ProcessRunner* runner() const { return m_runner.get(); }

Q_SIGNALS:
    void statusChanged(AppProcess::Status status);
    // The status went from active to not active or back.
    void activityChanged(bool active);
    // Lines were appended (once per batch, whatever its size), trimmed or cleared.
    void linesChanged();

private:
    friend class ProcessManager;

    void setStatus(Status status);
    // A line of the program's own, after the output read before it.
    void append(LogLine::Source source, const QString& text);
    // The output of a newly started runner arrives through this queue.
    void attachOutput(std::shared_ptr<OutputQueue> queue);
    // A reader added output to the queue: takes it in now, or once outputInterval has passed
    // since the last time, with whatever else has piled up by then.
    void outputArrived(const std::shared_ptr<OutputQueue>& queue);
    // Takes in what waits, so that output read before a change of the log stays before it.
    void takePendingOutput();
    // Output in the order it was read; all its lines share the moment they reach the log. Only
    // the lines that stay are decoded.
    void appendOutput(OutputQueue::Taken output);
    // Trims the log for `added` more lines and says how many of those will not be kept.
    qint64 makeRoom(qint64 added);
    // Drops the lines from the front up to (not including) `end`.
    void dropFront(qsizetype end);
    // Past maximumBytes, drops the oldest lines until keptBytes remain; the newest line stays.
    void keepWithinBytes();
    // Empties the log and gives its memory back to the system.
    void clearLines();

    QString m_appID;
    Status m_status;
    QList<LogLine> m_lines;
    qint64 m_textBytes = 0; // textBytes() of every line in m_lines
    qint64 m_nextLineID = 0;
    QString m_entryName;
    bool m_stopRequested = false;
    std::optional<AppEntry> m_restartEntry;
    std::unique_ptr<ProcessRunner> m_runner;
    std::shared_ptr<OutputQueue> m_output;
};
