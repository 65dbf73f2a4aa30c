#include "ui/detail/RestartHint.h"

#include "ui/components/StyledButton.h"
#include "ui/style/Icons.h"
#include "ui/style/TextStyles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

RestartHint::RestartHint(QWidget* parent)
    : Card(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(QStringLiteral("Riavvia per applicare le modifiche ai file .env."), this))
    , m_restart(new StyledButton(
          ButtonStyle::solidAction(PaletteRole::accentDeep, PaletteRole::onAccentDeep), this))
    , m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("restartHint"));
    setTint(PaletteRole::accent);
    m_text->setObjectName(QStringLiteral("restartHintText"));
    m_text->setWordWrap(true);
    m_restart->setObjectName(QStringLiteral("restartHintButton"));
    m_restart->setText(QStringLiteral("Riavvia"));
    m_restart->setAccessibleName(QStringLiteral("Riavvia"));
    m_close->setObjectName(QStringLiteral("restartHintClose"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Chiudi"));
    m_close->setAccessibleName(QStringLiteral("Chiudi"));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_icon);
    row->addWidget(m_text, 1);
    row->addWidget(m_restart);
    row->addWidget(m_close);
    contentLayout()->addLayout(row);

    connect(m_restart, &QAbstractButton::clicked, this, &RestartHint::restartRequested);
    connect(m_close, &QAbstractButton::clicked, this, &RestartHint::dismissed);
    restyle();
}

void RestartHint::changeEvent(QEvent* event)
{
    Card::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        restyle();
}

void RestartHint::restyle()
{
    const QFont title = TextStyles::font(TextStyle::title2);
    const int side = QFontMetrics(title).height();
    m_icon->setPixmap(Icons::pixmap(Symbol::restartCircle, side, devicePixelRatioF(),
                                    Palette::color(PaletteRole::accent, palette())));
    m_close->setIcon(Icons::icon(Symbol::close));
}
