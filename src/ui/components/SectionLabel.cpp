/*
 * Builds a section title row: an optional icon label, the title label, and a stretch pushing both
 * to the left. The title follows a shared text look; the icon is redrawn on theme changes, sized
 * to the title font and tinted in the title's colour.
 */
#include "ui/components/SectionLabel.h"

#include "ui/style/Icons.h"
#include "ui/style/TextLook.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

const TextLook titleLook{
    .style = TextStyle::subheadline, .weight = QFont::DemiBold, .color = TextShade::secondary};

} // namespace

SectionLabel::SectionLabel(const QString& title, std::optional<Symbol> symbol, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_symbol(symbol)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (symbol) {
        m_icon = new QLabel(this);
        // The icon gets an empty accessible name; the widget itself carries the title.
        m_icon->setAccessibleName(QString());
        layout->addWidget(m_icon);
    }
    layout->addWidget(m_title);
    layout->addStretch();
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    setAccessibleName(title);
    titleLook.follow(m_title);
    // Only a symbol gets the theme hook, since restyleIcon() dereferences both m_icon and
    // m_symbol.
    if (m_icon)
        ThemeFollower::follow(this, [this] { restyleIcon(); });
}

QString SectionLabel::title() const
{
    return m_title->text();
}

void SectionLabel::restyleIcon()
{
    // The icon is as tall as the font's ascent, so it matches the text above the baseline.
    const int side = QFontMetrics(titleLook.font()).ascent();
    m_icon->setPixmap(Icons::pixmap(*m_symbol, side, devicePixelRatioF(),
                                    TextLook::colorIn(*titleLook.color, palette())));
}
