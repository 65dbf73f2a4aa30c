#include "ui/components/SectionLabel.h"

#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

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
        m_icon->setAccessibleName(QString());
        layout->addWidget(m_icon);
    }
    layout->addWidget(m_title);
    layout->addStretch();
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    setAccessibleName(title);
    restyle();
}

QString SectionLabel::title() const
{
    return m_title->text();
}

void SectionLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        restyle();
    QWidget::changeEvent(event);
}

void SectionLabel::restyle()
{
    const QFont font = TextStyles::font(TextStyle::subheadline, QFont::DemiBold);
    const QColor color = Palette::secondaryText(palette());
    m_title->setFont(font);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, color);
    m_title->setPalette(titlePalette);
    if (m_icon && m_symbol) {
        const int side = QFontMetrics(font).ascent();
        m_icon->setPixmap(Icons::pixmap(*m_symbol, side, devicePixelRatioF(), color));
    }
}
