/*
 * Fills a UIContext with the delegate's long-lived services and the caller's port watch, which may
 * be null. The orphan monitor is passed by address.
 */
#include "windowed/DelegateContext.h"

#include "app/AppDelegate.h"

namespace DelegateContext {

UIContext of(AppDelegate& delegate, PortWatch* portWatch)
{
    return UIContext{.store = delegate.store(),
                     .processManager = delegate.processManager(),
                     .browsers = delegate.browserCatalog(),
                     .envEditors = delegate.envEditors(),
                     .addresses = delegate.appAddresses(),
                     .readiness = delegate.readiness(),
                     .router = delegate.router(),
                     .portGuard = delegate.portGuard(),
                     .orphanMonitor = &delegate.orphanMonitor(),
                     .portWatch = portWatch};
}

} // namespace DelegateContext
