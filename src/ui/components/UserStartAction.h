#pragma once

#include "core/AppEntry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

class PortGuard;

// Starting an app because the user asked for it, from any window: the command is recorded as
// one the user approved (agents may then start it without asking), then the port guard checks
// the app's port, asking the user when it is taken (window-modal on `window` while it is open),
// and starts the app.
namespace UserStartAction {

QCoro::Task<> start(PortGuard& guard, AppEntry entry, QPointer<QObject> window = {});

} // namespace UserStartAction
