#pragma once

#include "core/PortAlert.h"

#include <QCoro/QCoroTask>

// Puts the port guard's questions to the user. The windowed application shows each alert as a
// modal warning after bringing itself to the front, the first button being the default; tests
// answer in advance.
class PortGuardPrompter
{
public:
    virtual ~PortGuardPrompter() = default;

    // The index of the chosen button in alert.buttons; any other value (a dismissed alert)
    // declines.
    [[nodiscard]] virtual QCoro::Task<int> ask(PortAlert alert) = 0;
};
