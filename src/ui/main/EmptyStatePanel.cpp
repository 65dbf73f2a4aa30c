/*
 * Builds a column of a symbol, a title, a description and an optional button, placed between two
 * stretches so the content stays centred vertically. The title and the description are
 * word-wrapped plain-text labels, and their texts also become the panel's accessible name and
 * description. The symbol's pixmap is drawn only by restyleIcon, which ThemeFollower runs, from
 * the palette's dark flag and the chosen fill.
 */
#include "ui/main/EmptyStatePanel.h"

#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/TextLook.h"
#include "ui/style/ThemeFollower.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int symbolSize = 44;

} // namespace

EmptyStatePanel::EmptyStatePanel(Symbol symbol, SymbolFill fill, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_fill(fill)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(this))
    , m_description(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    layout->addStretch();
    layout->addWidget(m_icon, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addStretch();
    m_icon->setAlignment(Qt::AlignCenter);
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_description->setObjectName(QStringLiteral("emptyStateDescription"));
    m_description->setAlignment(Qt::AlignCenter);
    m_description->setWordWrap(true);
    // Plain text stops a title or description from being read as rich text.
    m_description->setTextFormat(Qt::PlainText);
    m_title->setTextFormat(Qt::PlainText);
    TextLook{.style = TextStyle::title2, .weight = QFont::DemiBold}.follow(m_title);
    TextLook{.style = TextStyle::body, .color = TextShade::secondary}.follow(m_description);
    ThemeFollower::follow(this, [this] { restyleIcon(); });
}

void EmptyStatePanel::setTitle(const QString& title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void EmptyStatePanel::setDescription(const QString& description)
{
    m_description->setText(description);
    setAccessibleDescription(description);
}

void EmptyStatePanel::setButton(const QString& title)
{
    // The button is made on the first call; later calls only change its text.
    if (!m_button) {
        m_button = new QPushButton(this);
        m_button->setObjectName(QStringLiteral("emptyStateButton"));
        auto* box = static_cast<QVBoxLayout*>(layout());
        // Example: the layout holds stretch, icon, spacing, title, description and stretch, six
        // items, so inserting at index 5 puts the button after the description and before the
        // bottom stretch.
        box->insertWidget(box->count() - 1, m_button, 0, Qt::AlignHCenter);
        connect(m_button, &QPushButton::clicked, this, &EmptyStatePanel::buttonClicked);
    }
    m_button->setText(title);
}

void EmptyStatePanel::setButtonEnabled(bool enabled)
{
    // Before setButton has been called there is no button, and this does nothing.
    if (m_button)
        m_button->setEnabled(enabled);
}

QString EmptyStatePanel::title() const
{
    return m_title->text();
}

QString EmptyStatePanel::description() const
{
    return m_description->text();
}

void EmptyStatePanel::restyleIcon()
{
    const bool dark = Palette::isDark(palette());
    // The gradient spans the symbol's 44 by 44 square in pixmap coordinates; the palette's dark
    // flag chooses its variant.
    const QBrush brush =
        m_fill == SymbolFill::brandGradient
            ? QBrush(Palette::brandGradient(QRectF(0, 0, symbolSize, symbolSize), dark))
            : QBrush(Palette::secondaryText(palette()));
    m_icon->setPixmap(Icons::pixmap(m_symbol, symbolSize, devicePixelRatioF(), brush));
}
