/*
 * Lays out an icon label, hidden until a symbol is set, beside a wrapping plain-text label. Each
 * setter stores its part of the look and calls `restyle`. `restyle` derives the font, the text
 * colour and the symbol pixmap from those fields and the current palette. `changeEvent` reruns it
 * on palette, font or enabled changes, so callers never reapply the look after the desktop's
 * appearance changes.
 */
#include "ui/components/CaptionLabel.h"

#include "ui/style/Icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int defaultSymbolGap = 5;

} // namespace

CaptionLabel::CaptionLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(text, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(defaultSymbolGap);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    m_icon->hide();
    m_text->setWordWrap(true);
    // A long path is one word: it wraps anywhere rather than widening the form.
    m_text->setMinimumWidth(1);
    // Plain text: a path or value containing angle brackets is shown as written, never read as
    // markup.
    m_text->setTextFormat(Qt::PlainText);
    setAccessibleName(text);
    restyle();
}

QString CaptionLabel::text() const
{
    return m_text->text();
}

void CaptionLabel::setText(const QString& text)
{
    m_text->setText(text);
    setAccessibleName(text);
}

void CaptionLabel::setRole(std::optional<PaletteRole> role)
{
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

void CaptionLabel::setSymbol(std::optional<Symbol> symbol)
{
    if (symbol == m_symbol)
        return;
    m_symbol = symbol;
    m_icon->setVisible(symbol.has_value());
    restyle();
}

void CaptionLabel::setSymbolRole(std::optional<PaletteRole> role)
{
    m_symbolRole = role;
    restyle();
}

void CaptionLabel::setSymbolStyle(std::optional<TextStyle> style)
{
    m_symbolStyle = style;
    restyle();
}

void CaptionLabel::setSymbolGap(int gap)
{
    // This is the `QHBoxLayout` made in the constructor, whose spacing is the gap.
    layout()->setSpacing(gap);
}

void CaptionLabel::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
        restyle();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void CaptionLabel::restyle()
{
    const QFont font = m_monospaced ? TextStyles::monospaced(m_style, m_weight)
                                    : TextStyles::font(m_style, m_weight);
    // Precedence: a role overrides primary and secondary, and a disabled widget overrides both
    // with the palette's disabled window-text colour.
    QColor color =
        m_primary ? palette().color(QPalette::WindowText) : Palette::secondaryText(palette());
    if (m_role)
        color = Palette::color(*m_role, palette());
    if (!isEnabled())
        color = palette().color(QPalette::Disabled, QPalette::WindowText);
    m_text->setFont(font);
    QPalette textPalette = m_text->palette();
    // The same colour goes into all three groups, so the inner label cannot fall back on a
    // disabled or inactive shade of its own and always shows the colour chosen above.
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        textPalette.setColor(group, QPalette::WindowText, color);
    m_text->setPalette(textPalette);
    // Without a symbol the icon label is hidden and needs no pixmap.
    if (!m_symbol)
        return;
    // The symbol's own role is ignored while disabled, so it greys together with the text.
    const QColor symbolColor =
        m_symbolRole && isEnabled() ? Palette::color(*m_symbolRole, palette()) : color;
    const QFontMetrics metrics(font);
    // The side is the text font's ascent, about its capitals, or the full line height of the
    // symbol style.
    const int side =
        m_symbolStyle ? QFontMetrics(TextStyles::font(*m_symbolStyle)).height() : metrics.ascent();
    m_icon->setPixmap(Icons::pixmap(*m_symbol, side, devicePixelRatioF(), symbolColor));
    // A symbol of the text's size sits on the first line of text; a larger one leads the whole
    // caption, centred beside it.
    layout()->setAlignment(m_icon, m_symbolStyle ? Qt::Alignment() : Qt::AlignTop);
    // The top margin centres the symbol on the first line: with a line height of 17 and an ascent
    // of 13 it is (17 - 13) / 2 = 2 px.
    m_icon->setContentsMargins(0, m_symbolStyle ? 0 : (metrics.height() - side) / 2, 0, 0);
}
