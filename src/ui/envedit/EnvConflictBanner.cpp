/*
 * A row with a warning caption that takes the free width and a small reload button on its right.
 * Clicking the button only re-emits reloadRequested, so the reload itself is left to whoever
 * listens.
 */
#include "ui/envedit/EnvConflictBanner.h"

#include "ui/components/CaptionLabel.h"
#include "ui/components/StyledButton.h"

#include <QHBoxLayout>

EnvConflictBanner::EnvConflictBanner(QWidget* parent)
    : QWidget(parent)
    , m_notice(new CaptionLabel(
          QStringLiteral("Il file è cambiato sul disco mentre lo modificavi."), this))
    , m_reload(new StyledButton(ButtonStyle::glassTinted(std::nullopt, ControlSize::small), this))
{
    setObjectName(QStringLiteral("conflictBanner"));
    m_notice->setTextStyle(TextStyle::callout);
    m_notice->setPrimary(true);
    m_notice->setSelectable(true);
    m_notice->setSymbol(Symbol::warning);
    m_notice->setSymbolRole(PaletteRole::warning);
    m_notice->setSymbolGap(6);
    m_reload->setObjectName(QStringLiteral("conflictReloadButton"));
    m_reload->setText(QStringLiteral("Ricarica e scarta le modifiche"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Stretch factor 1 gives the notice all spare width, so the button stays at its size hint.
    layout->addWidget(m_notice, 1);
    layout->addWidget(m_reload);
    connect(m_reload, &QAbstractButton::clicked, this, &EnvConflictBanner::reloadRequested);
}
