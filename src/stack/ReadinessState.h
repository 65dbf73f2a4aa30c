#pragma once

#include "core/AppReadiness.h"
#include "core/PortOwner.h"

#include <QElapsedTimer>
#include <QString>

#include <optional>

// Where one app stands on its way to answering, for the windows and the agents.
struct ReadinessState
{
    enum class Phase
    {
        // Not running: nothing to wait for.
        idle,
        waiting,
        ready
    };

    Phase phase = Phase::idle;
    AppReadiness::Kind kind = AppReadiness::Kind::automatic;
    // What it waits for, by kind: ":5173", "http://localhost:3000/health", "ready in"; empty while
    // the port is still being worked out and when it needs nothing.
    QString awaited;
    // Why it is not ready although something answers: another process listens on its port, or
    // the URL answers with an error status.
    std::optional<PortOwner> portHolder;
    std::optional<int> httpStatus;
    // Started with the run.
    QElapsedTimer clock;
    // Once ready.
    std::optional<double> secondsToReady;
    // The bound of this run, and whether it passed without the app being ready (it still may be).
    int timeoutSeconds = 0;
    bool late = false;

    [[nodiscard]] bool isReady() const { return phase == Phase::ready; }
    [[nodiscard]] qint64 secondsWaiting() const
    {
        return clock.isValid() ? clock.elapsed() / 1000 : 0;
    }
};
