#include "app/SignalWatcher.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The handler can reach nothing but this.
std::atomic<int> writeEndForHandler{-1};

extern "C" void forwardSignal(int signalNumber)
{
    const int savedErrno = errno;
    const int fd = writeEndForHandler.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds enough wake-ups; nothing else can be done here.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void setHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

SignalWatcher::SignalWatcher(const QList<int>& signalNumbers, QObject* parent)
    : QObject(parent)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    m_readEnd.reset(ends[0]);
    m_writeEnd.reset(ends[1]);
    int expected = -1;
    if (!writeEndForHandler.compare_exchange_strong(expected, m_writeEnd.get()))
        return;
    m_signalNumbers = signalNumbers;
    m_notifier = std::make_unique<QSocketNotifier>(m_readEnd.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &SignalWatcher::drain);
    for (const int signalNumber : m_signalNumbers)
        setHandler(signalNumber, forwardSignal);
}

SignalWatcher::~SignalWatcher()
{
    if (!m_notifier)
        return;
    for (const int signalNumber : m_signalNumbers)
        setHandler(signalNumber, SIG_DFL);
    writeEndForHandler.store(-1);
}

void SignalWatcher::drain()
{
    unsigned char bytes[64];
    ssize_t count = 0;
    while ((count = ::read(m_readEnd.get(), bytes, sizeof(bytes))) > 0) {
        for (ssize_t i = 0; i < count; ++i)
            Q_EMIT received(bytes[i]);
    }
}
