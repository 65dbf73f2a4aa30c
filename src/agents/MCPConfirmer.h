#pragma once

#include "agents/MCPConfirmation.h"

#include <qcoro/qcorotask.h>

// Whatever puts a confirmation to the user: an alert in the window application, an immediate
// refusal without a display.
class MCPConfirmer
{
public:
    virtual ~MCPConfirmer() = default;

    // True when the user allowed the action. The request object stays alive, at the same
    // address, until the returned task completes; it must complete at the latest once
    // dismiss() was called for it.
    virtual QCoro::Task<bool> confirm(const MCPConfirmation& request) = 0;
    // Nobody waits for this request any longer (it expired): take its alert off the screen and
    // let confirm() complete; its answer is ignored. `request` is the very object that confirm()
    // received, so two identical requests are told apart by address. Nothing happens when the
    // request is no longer shown.
    virtual void dismiss(const MCPConfirmation& request) = 0;
    // False when nobody could ever answer (the program runs without a window): the gate then
    // declines at once without asking.
    [[nodiscard]] virtual bool canAnswer() const { return true; }
};
