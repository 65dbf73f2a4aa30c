#pragma once

#include "agents/http/HTTPHeaders.h"

#include <QByteArray>
#include <QEventLoop>
#include <QList>
#include <QMetaObject>
#include <chrono>
#include <thread>
#include <type_traits>

// Plain blocking HTTP clients for tests of the loopback listener. The listener lives on the main
// thread, so the blocking part runs on another thread (runOffMainThread) while the main thread's
// event loop keeps serving.

struct HTTPReply
{
    int status = 0;
    QByteArray statusLine;
    HTTPHeaders headers;
    QByteArray body;
};

// Splits a raw response at its blank line; status 0 when there is no complete head.
[[nodiscard]] HTTPReply parseHTTPReply(const QByteArray& raw);

// Connects to 127.0.0.1:port, sends the parts one by one (pausing between them, each part its own
// packet), then reads until the server closes or 20 seconds pass. Returns what was received.
[[nodiscard]] QByteArray
exchangeBlocking(quint16 port, const QList<QByteArray>& parts,
                 std::chrono::milliseconds pause = std::chrono::milliseconds(0));

// "POST /mcp HTTP/1.1" with the given extra header lines (each ending in CR LF) and body.
[[nodiscard]] QByteArray buildRequest(const QByteArray& method, const QByteArray& target,
                                      const QByteArray& headerLines, const QByteArray& body = {});

// Runs `work` on a new thread while this thread's event loop runs; returns its result.
template<typename Work>
auto runOffMainThread(Work work) -> std::invoke_result_t<Work>
{
    QEventLoop loop;
    std::invoke_result_t<Work> result{};
    std::thread thread([&] {
        result = work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    thread.join();
    return result;
}

// A loopback port nothing listens on at the moment of the call; 0 when none could be found.
[[nodiscard]] quint16 freePort();

// One request on its own connection, the answer parsed.
[[nodiscard]] HTTPReply httpExchange(quint16 port, const QByteArray& request);
