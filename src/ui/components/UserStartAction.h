#pragma once

#include "core/AppEntry.h"

#include <QCoro/QCoroTask>

class PortGuard;

// Starting an app because the user asked for it, from any window: the command is recorded as
// one the user approved (agents may then start it without asking), then the port guard checks
// the app's port, asking the user when it is taken, and starts the app.
namespace UserStartAction {

QCoro::Task<> start(PortGuard& guard, AppEntry entry);

} // namespace UserStartAction
