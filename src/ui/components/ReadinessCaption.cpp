#include "ui/components/ReadinessCaption.h"

#include "stack/ReadinessText.h"
#include "stack/ReadinessTracker.h"

#include <QLabel>

#include <utility>

ReadinessCaption::ReadinessCaption(ReadinessTracker& tracker, QString appID, QWidget* parent)
    : CaptionLabel({}, parent)
    , m_tracker(&tracker)
    , m_appID(std::move(appID))
{
    setObjectName(QStringLiteral("readinessCaption"));
    // One short line beside the status, as wide as its text: a caption otherwise takes what the
    // row has spare and pushes the app's id away from the status.
    label()->setWordWrap(false);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &ReadinessCaption::refresh);
    connect(&tracker, &ReadinessTracker::stateChanged, this, [this](const QString& changed) {
        if (changed == m_appID)
            refresh();
    });
    refresh();
}

void ReadinessCaption::refresh()
{
    const ReadinessState state = m_tracker ? m_tracker->state(m_appID) : ReadinessState{};
    const QString text = ReadinessText::phrase(state);
    setText(text);
    setRole(state.late ? std::optional(PaletteRole::warning) : std::nullopt);
    setVisible(!text.isEmpty());
    const bool counting = state.phase == ReadinessState::Phase::waiting && !state.late;
    if (counting && !m_tick.isActive())
        m_tick.start();
    else if (!counting)
        m_tick.stop();
}
