#pragma once

#include "ui/style/Card.h"

class CaptionLabel;
class QToolButton;
class StyledButton;

// The card that asks for a restart after the app's .env files changed while it ran: "Riavvia"
// restarts, "Chiudi" dismisses.
class RestartHint : public Card
{
    Q_OBJECT

public:
    explicit RestartHint(QWidget* parent = nullptr);

Q_SIGNALS:
    void restartRequested();
    void dismissed();

private:
    CaptionLabel* m_text;
    StyledButton* m_restart;
    QToolButton* m_close;
};
