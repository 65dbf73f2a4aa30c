/*
 * Places a symbol label beside a word-wrapped, selectable plain-text label and colours both from
 * the stored palette roles and text style. restyle runs in the constructor and again on each
 * palette or font change, so the pixmap and the text colour follow the desktop's appearance.
 */
#include "ui/envedit/EnvNotice.h"

#include "ui/style/Icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

EnvNotice::EnvNotice(Symbol symbol, PaletteRole symbolColor, std::optional<PaletteRole> textColor,
                     TextStyle textStyle, QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
    , m_symbol(symbol)
    , m_symbolColor(symbolColor)
    , m_textColor(textColor)
    , m_textStyle(textStyle)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setTextFormat(Qt::PlainText);
    restyle();
}

void EnvNotice::setText(const QString& text)
{
    m_text->setText(text);
    // The accessible name mirrors the visible text, so assistive tools read the same notice.
    setAccessibleName(text);
}

QString EnvNotice::text() const
{
    return m_text->text();
}

void EnvNotice::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        restyle();
    QWidget::changeEvent(event);
}

void EnvNotice::restyle()
{
    const QFont font = TextStyles::font(m_textStyle);
    m_text->setFont(font);
    QPalette colours = m_text->palette();
    // Without a text role, the label takes the widget's own window-text colour, read again on each
    // restyle.
    colours.setColor(QPalette::WindowText, m_textColor ? Palette::color(*m_textColor, palette())
                                                       : palette().color(QPalette::WindowText));
    m_text->setPalette(colours);
    const QFontMetrics metrics(font);
    // The symbol is as tall as the font's ascent and its label as tall as a full line, so,
    // top-aligned, it sits level with the first line of wrapped text.
    const int side = metrics.ascent();
    m_icon->setFixedHeight(metrics.height());
    m_icon->setPixmap(Icons::pixmap(m_symbol, side, devicePixelRatioF(),
                                    Palette::color(m_symbolColor, palette())));
}
