#pragma once

#include "agents/mcp/MCPTransport.h"

#include <QPointer>
#include <memory>
#include <utility>

// Two connected in-memory ends of a transport. What one end sends arrives at the other through
// the event loop, in order, as a socket would deliver it; closing either end closes both, after
// the messages already on their way.
class MCPMemoryTransport : public MCPTransport
{
    Q_OBJECT

public:
    using Pair =
        std::pair<std::unique_ptr<MCPMemoryTransport>, std::unique_ptr<MCPMemoryTransport>>;

    // {client end, server end}.
    [[nodiscard]] static Pair createPair();

    [[nodiscard]] bool isOpen() const override { return !m_closing; }
    void send(const QByteArray& message) override;
    void close() override;

private:
    MCPMemoryTransport() = default;
    void closeQueued();

    QPointer<MCPMemoryTransport> m_peer;
    bool m_closing = false; // no more sends from this end
    bool m_closed = false;  // closed() emitted; nothing more is delivered
};
