#include "MCPMemoryTransport.h"

MCPMemoryTransport::Pair MCPMemoryTransport::createPair()
{
    std::unique_ptr<MCPMemoryTransport> client(new MCPMemoryTransport);
    std::unique_ptr<MCPMemoryTransport> server(new MCPMemoryTransport);
    client->m_peer = server.get();
    server->m_peer = client.get();
    return {std::move(client), std::move(server)};
}

void MCPMemoryTransport::send(const QByteArray& message)
{
    if (m_closing || !m_peer)
        return;
    MCPMemoryTransport* peer = m_peer;
    QMetaObject::invokeMethod(
        peer,
        [peer, message] {
            if (!peer->m_closed)
                Q_EMIT peer->messageReceived(message);
        },
        Qt::QueuedConnection);
}

void MCPMemoryTransport::close()
{
    if (m_closing)
        return;
    closeQueued();
    if (m_peer)
        m_peer->closeQueued();
}

void MCPMemoryTransport::closeQueued()
{
    if (m_closing)
        return;
    m_closing = true;
    // Messages already sent to this end are queued before this call, so they arrive first;
    // the end stops accepting new ones at once.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_closed = true;
            Q_EMIT closed();
        },
        Qt::QueuedConnection);
}
