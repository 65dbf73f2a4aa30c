#include "stack/ReadinessProbe.h"

#include "core/AppProcess.h"
#include "core/LoopbackURL.h"
#include "core/PortGuard.h"
#include "env/EnvDiscovery.h"
#include "stack/OutputPattern.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <utility>

ReadinessProbe::ReadinessProbe(AppEntry entry, pid_t group, AppProcess* process, QObject* parent)
    : QObject(parent)
    , m_entry(std::move(entry))
    , m_group(group)
    , m_process(process)
{
    const AppReadiness& readiness = m_entry.readiness;
    switch (readiness.kind) {
    case AppReadiness::Kind::automatic:
        static_cast<void>(watchAddressPort());
        break;
    case AppReadiness::Kind::url:
        // The entry was checked when it was read or saved; an address that is not this computer's
        // is never asked, whatever reached the entry.
        if (const std::optional<QUrl> url = LoopbackURL::parse(readiness.url))
            watchURL(*url);
        else
            setAwaited(readiness.url);
        break;
    case AppReadiness::Kind::output:
        watchOutput(readiness.pattern);
        break;
    case AppReadiness::Kind::none:
        answer();
        break;
    }
}

QCoro::Task<> ReadinessProbe::watchAddressPort()
{
    const QPointer<ReadinessProbe> self(this);
    // The .env files are read off the main thread, as for every address. The future is named:
    // g++ 12 destroys a lambda's captures twice when the lambda is a temporary of the awaited
    // expression.
    QFuture<std::optional<quint16>> reading =
        QtConcurrent::run([entry = m_entry] { return appPort(entry); });
    const std::optional<quint16> port = co_await reading;
    if (!self)
        co_return;
    if (!port) {
        // Nothing to listen on: running is all it can show, as before readiness was watched.
        answer();
        co_return;
    }
    setAwaited(QLatin1Char(':') + QString::number(*port));
    co_await watchPort(*port);
}

QCoro::Task<> ReadinessProbe::watchPort(quint16 port)
{
    const QPointer<ReadinessProbe> self(this);
    for (;;) {
        // A socket in the listening state accepts connections, so its owner is what counts: a
        // foreign process on the port never makes the app ready.
        const QList<PortOwner> owners = co_await PortGuard::findListeners(port);
        if (!self)
            co_return;
        const bool ours = std::any_of(owners.cbegin(), owners.cend(), [&](const PortOwner& owner) {
            return owner.pgid == m_group;
        });
        if (ours) {
            setPortHolder(std::nullopt);
            answer();
            co_return;
        }
        setPortHolder(owners.isEmpty() ? std::nullopt : std::optional(owners.first()));
        co_await QCoro::sleepFor(owners.isEmpty() ? portInterval : heldPortInterval);
        if (!self)
            co_return;
    }
}

void ReadinessProbe::watchURL(const QUrl& url)
{
    setAwaited(url.toString());
    auto* network = new QNetworkAccessManager(this);
    // A probe of this computer never goes through a proxy, and a redirect already is an answer.
    network->setProxy(QNetworkProxy::NoProxy);
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    auto* pause = new QTimer(this);
    pause->setSingleShot(true);
    pause->setInterval(urlInterval);
    const auto ask = [this, network, pause, url] {
        QNetworkRequest request(url);
        request.setTransferTimeout(static_cast<int>(urlTimeout.count()));
        QNetworkReply* reply = network->get(request);
        // Only the status matters: a success is taken as soon as the headers are in and its body,
        // however large, is never read. An error status comes with an error of its own that Qt
        // reports after the headers, so it is judged once the reply has finished.
        const auto judge = [this, reply, pause] {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const bool answers = status > 0 && status < 400;
            if (!answers && reply->isRunning())
                return;
            disconnect(reply, nullptr, this, nullptr);
            if (reply->isRunning())
                reply->abort();
            reply->deleteLater();
            setHTTPStatus(status > 0 ? std::optional(status) : std::nullopt);
            if (answers)
                answer();
            else
                pause->start();
        };
        connect(reply, &QNetworkReply::metaDataChanged, this, judge);
        connect(reply, &QNetworkReply::finished, this, judge);
    };
    connect(pause, &QTimer::timeout, this, ask);
    ask();
}

void ReadinessProbe::watchOutput(const QString& pattern)
{
    setAwaited(pattern);
    if (!m_process)
        return;
    // Only what this run prints counts, not the log of earlier runs.
    auto nextLine = std::make_shared<qint64>(m_process->nextLineID());
    auto matcher = std::make_shared<OutputPattern>(pattern);
    connect(m_process, &AppProcess::linesChanged, this, [this, nextLine, matcher] {
        if (m_answered || !m_process)
            return;
        const QList<LogLine>& lines = m_process->lines();
        // New lines are at the end; a batch is read once, however it arrived.
        auto first = std::partition_point(lines.cbegin(), lines.cend(),
                                          [&](const LogLine& line) { return line.id < *nextLine; });
        for (auto line = first; line != lines.cend(); ++line) {
            if (line->source != LogLine::Source::system && matcher->matches(line->text)) {
                answer();
                return;
            }
        }
        *nextLine = m_process->nextLineID();
    });
}

void ReadinessProbe::setAwaited(const QString& awaited)
{
    if (awaited == m_awaited)
        return;
    m_awaited = awaited;
    Q_EMIT changed();
}

void ReadinessProbe::setPortHolder(const std::optional<PortOwner>& holder)
{
    if (holder == m_portHolder)
        return;
    m_portHolder = holder;
    Q_EMIT changed();
}

void ReadinessProbe::setHTTPStatus(std::optional<int> status)
{
    if (status == m_httpStatus)
        return;
    m_httpStatus = status;
    Q_EMIT changed();
}

void ReadinessProbe::answer()
{
    if (m_answered)
        return;
    m_answered = true;
    Q_EMIT changed();
}
