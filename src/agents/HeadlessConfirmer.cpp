#include "agents/HeadlessConfirmer.h"

QCoro::Task<bool> HeadlessConfirmer::confirm(const MCPConfirmation&)
{
    co_return false;
}

void HeadlessConfirmer::dismiss(const MCPConfirmation&)
{
    // Nothing is ever shown, so nothing is left to take away.
}
