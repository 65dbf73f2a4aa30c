#include "agents/tools/MCPToolContext.h"

#include "core/PortGuard.h"

MCPToolContext::MCPToolContext(Parts parts, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
{
    if (!m_parts.listenerSearch)
        m_parts.listenerSearch = &PortGuard::findListeners;
}
