#pragma once

#include "core/AppEntry.h"
#include "core/PortOwner.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <optional>

class AppProcess;
class QUrl;

// Watches one run of an app until it answers the way its readiness says, then says so once and
// rests. Nothing is ever sent to the app but a connection test of its own port's listeners, or an
// HTTP request to the loopback URL it was given. Main thread only.
class ReadinessProbe : public QObject
{
    Q_OBJECT

public:
    // Listeners are searched this often while the port is closed...
    static constexpr std::chrono::milliseconds portInterval{200};
    // ...and this often while another process holds it, since each look then reads /proc.
    static constexpr std::chrono::milliseconds heldPortInterval{1000};
    // An HTTP probe is sent this long after the previous one ended...
    static constexpr std::chrono::milliseconds urlInterval{500};
    // ...and given up after this long without an answer.
    static constexpr std::chrono::milliseconds urlTimeout{2000};

    // group is the run's process group; process its record, whose output an output pattern reads.
    ReadinessProbe(AppEntry entry, pid_t group, AppProcess* process, QObject* parent = nullptr);

    [[nodiscard]] bool hasAnswered() const { return m_answered; }
    // See ReadinessState.
    [[nodiscard]] const QString& awaited() const { return m_awaited; }
    [[nodiscard]] const std::optional<PortOwner>& portHolder() const { return m_portHolder; }
    [[nodiscard]] const std::optional<int>& httpStatus() const { return m_httpStatus; }

Q_SIGNALS:
    // What it waits for, the obstacle or the answer changed.
    void changed();

private:
    QCoro::Task<> watchAddressPort();
    QCoro::Task<> watchPort(quint16 port);
    void watchURL(const QUrl& url);
    void watchOutput(const QString& pattern);
    void setAwaited(const QString& awaited);
    void setPortHolder(const std::optional<PortOwner>& holder);
    void setHTTPStatus(std::optional<int> status);
    void answer();

    AppEntry m_entry;
    pid_t m_group;
    QPointer<AppProcess> m_process;
    QString m_awaited;
    std::optional<PortOwner> m_portHolder;
    std::optional<int> m_httpStatus;
    bool m_answered = false;
};
