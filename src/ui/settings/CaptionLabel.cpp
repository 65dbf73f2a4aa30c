/*
 * A caption widget made of an optional icon label and a word-wrapped plain-text label side by
 * side. Every setter that changes the look stores its value and calls restyle. restyle recomputes
 * the font and colour from the stored style, role, primary flag and enabled state, then redraws
 * the icon in that colour. Palette and enabled changes trigger it as well.
 */
#include "ui/settings/CaptionLabel.h"

#include "ui/style/Icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

CaptionLabel::CaptionLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(text, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    // The icon is aligned to the top so that it stays beside the first line when the text wraps.
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    m_icon->hide();
    m_text->setWordWrap(true);
    // A long path is one word: it wraps anywhere rather than widening the form.
    m_text->setMinimumWidth(1);
    // With plain text, markup characters in a caption are shown as they are.
    m_text->setTextFormat(Qt::PlainText);
    restyle();
}

QString CaptionLabel::text() const
{
    return m_text->text();
}

void CaptionLabel::setText(const QString& text)
{
    m_text->setText(text);
}

void CaptionLabel::setRole(std::optional<PaletteRole> role)
{
    // Setting the same role or symbol again skips the restyle.
    if (role == m_role)
        return;
    m_role = role;
    restyle();
}

void CaptionLabel::setPrimary(bool primary)
{
    m_primary = primary;
    restyle();
}

void CaptionLabel::setSymbol(std::optional<Symbol> symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_icon->setVisible(symbol.has_value());
    restyle();
}

void CaptionLabel::setTextStyle(TextStyle style, bool monospaced, QFont::Weight weight)
{
    m_style = style;
    m_monospaced = monospaced;
    m_weight = weight;
    restyle();
}

void CaptionLabel::setSelectable(bool selectable)
{
    m_text->setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    m_text->setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void CaptionLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        restyle();
    QWidget::changeEvent(event);
}

void CaptionLabel::restyle()
{
    const QFont font = m_monospaced ? TextStyles::monospaced(m_style, m_weight)
                                    : TextStyles::font(m_style, m_weight);
    // Colour precedence: the primary or secondary text colour, overridden by a role, which is
    // overridden in turn by the disabled text colour when the widget is disabled.
    QColor color =
        m_primary ? palette().color(QPalette::WindowText) : Palette::secondaryText(palette());
    if (m_role)
        color = Palette::color(*m_role, palette());
    if (!isEnabled())
        color = palette().color(QPalette::Disabled, QPalette::WindowText);
    m_text->setFont(font);
    QPalette textPalette = m_text->palette();
    // The same colour is written into every colour group, so the label does not switch to its own
    // inactive or disabled colour; the disabled case is already chosen above.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        textPalette.setColor(group, QPalette::WindowText, color);
    m_text->setPalette(textPalette);
    if (m_symbol) {
        // The icon is as tall as the font's ascent. With a height of 16 and an ascent of 13, a top
        // margin of 1 centres it.
        const int side = QFontMetrics(font).ascent();
        m_icon->setPixmap(Icons::pixmap(*m_symbol, side, devicePixelRatioF(), color));
        // Centred on the first line of text.
        m_icon->setContentsMargins(0, (QFontMetrics(font).height() - side) / 2, 0, 0);
    }
}
