#include "ui/form/AppFormHeader.h"

#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

AppFormHeader::AppFormHeader(Symbol symbol, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(title, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(m_icon);
    layout->addWidget(m_title);
    layout->addStretch();
    m_title->setObjectName(QStringLiteral("formTitle"));
    m_title->setAccessibleName(title);
    restyle();
}

QString AppFormHeader::title() const
{
    return m_title->text();
}

void AppFormHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        restyle();
    QWidget::changeEvent(event);
}

void AppFormHeader::restyle()
{
    const QFont font = TextStyles::font(TextStyle::title2, QFont::DemiBold);
    m_title->setFont(font);
    const int side = QFontMetrics(font).height();
    const QLinearGradient gradient =
        Palette::brandGradient(QRectF(0, 0, side, side), Palette::isDark(palette()));
    m_icon->setPixmap(Icons::pixmap(m_symbol, side, devicePixelRatioF(), gradient));
    m_icon->setFixedSize(side, side);
}
