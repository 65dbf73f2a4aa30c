/*
 * Lays out the restart hint as one row in an accent-tinted card: a caption with a restart symbol,
 * a solid "Riavvia" button and an icon-only close button. The buttons only pass their clicks on as
 * restartRequested and dismissed. The card neither restarts nor hides itself; whoever listens to
 * those signals does both.
 */
#include "ui/detail/RestartHint.h"

#include "ui/components/CaptionLabel.h"
#include "ui/components/StyledButton.h"
#include "ui/style/Icons.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used for the gaps between the row's items and for the gap between the caption's symbol and its
// text, so all of them stand equally apart.
constexpr int spacing = 10;

} // namespace

RestartHint::RestartHint(QWidget* parent)
    : Card(parent)
    , m_text(new CaptionLabel(QStringLiteral("Riavvia per applicare le modifiche ai file .env."),
                              this))
    , m_restart(new StyledButton(
          ButtonStyle::solidAction(PaletteRole::accentDeep, PaletteRole::onAccentDeep), this))
    , m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("restartHint"));
    setTint(PaletteRole::accent);
    m_text->setObjectName(QStringLiteral("restartHintText"));
    m_text->setTextStyle(TextStyle::body);
    m_text->setPrimary(true);
    m_text->setSymbol(Symbol::restartCircle);
    m_text->setSymbolRole(PaletteRole::accent);
    m_text->setSymbolStyle(TextStyle::title2);
    m_text->setSymbolGap(spacing);
    m_restart->setObjectName(QStringLiteral("restartHintButton"));
    m_restart->setText(QStringLiteral("Riavvia"));
    m_restart->setAccessibleName(QStringLiteral("Riavvia"));
    m_close->setObjectName(QStringLiteral("restartHintClose"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Chiudi"));
    m_close->setAccessibleName(QStringLiteral("Chiudi"));
    // Drawn in the palette's colour of the moment, it follows a change of appearance by itself.
    m_close->setIcon(Icons::icon(Symbol::close));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    // Stretch 1 gives the caption the width the buttons leave, which keeps both buttons at the
    // row's right edge.
    row->addWidget(m_text, 1);
    row->addWidget(m_restart);
    row->addWidget(m_close);
    contentLayout()->addLayout(row);

    connect(m_restart, &QAbstractButton::clicked, this, &RestartHint::restartRequested);
    connect(m_close, &QAbstractButton::clicked, this, &RestartHint::dismissed);
}
