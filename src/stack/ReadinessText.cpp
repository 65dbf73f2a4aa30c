/*
 * Renders a ReadinessState as Italian text. phrase chooses by phase, waitingFor names what is
 * awaited with its obstacle, and the two log notes reuse those pieces.
 */
#include "stack/ReadinessText.h"

#include <QLocale>

namespace ReadinessText {

namespace {

QString seconds(double value)
{
    // The Italian locale gives a decimal comma and one digit: 2.34 becomes "2,3 s".
    return QLocale(QLocale::Italian).toString(value, 'f', 1) + QStringLiteral(" s");
}

// "in attesa di :5173 (occupata da node, PID 12)", "in attesa di «ready in» nel log"
QString waitingFor(const ReadinessState& state)
{
    // awaited is still empty while the port is being worked out.
    if (state.awaited.isEmpty())
        return QStringLiteral("in attesa della porta");
    QString text = QStringLiteral("in attesa di ")
                   + (state.kind == AppReadiness::Kind::output
                          ? QStringLiteral("«%1» nel log").arg(state.awaited)
                          : state.awaited);
    // A port holder wins over an HTTP status, so only one obstacle is shown.
    if (state.portHolder)
        text += QStringLiteral(" (occupata da %1, PID %2)")
                    .arg(state.portHolder->name)
                    .arg(state.portHolder->pid);
    else if (state.httpStatus)
        text += QStringLiteral(" (risponde %1)").arg(*state.httpStatus);
    return text;
}

} // namespace

QString phrase(const ReadinessState& state)
{
    switch (state.phase) {
    case ReadinessState::Phase::idle:
        return {};
    case ReadinessState::Phase::ready:
        // A ready state without a recorded time reads as 0,0 s.
        return QStringLiteral("pronta in ") + seconds(state.secondsToReady.value_or(0));
    case ReadinessState::Phase::waiting:
        if (state.late)
            return QStringLiteral("non pronta dopo %1 s: ").arg(state.timeoutSeconds)
                   + waitingFor(state);
        // secondsWaiting counts whole seconds, so 4.9 s shows as 4.
        return waitingFor(state) + QStringLiteral(", %1 s").arg(state.secondsWaiting());
    }
    return {};
}

QString readyNote(double secondsToReady)
{
    return QStringLiteral("✓ Pronta in ") + seconds(secondsToReady);
}

QString lateNote(const ReadinessState& state)
{
    return QStringLiteral("⚠ Non pronta dopo %1 s: ").arg(state.timeoutSeconds) + waitingFor(state);
}

} // namespace ReadinessText
