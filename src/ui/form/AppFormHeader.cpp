/*
 * Shows the form's symbol and title side by side. restyleIcon is the only code that sets the
 * symbol's pixmap and size, and the constructor hands it to ThemeFollower so that it follows the
 * theme.
 */
#include "ui/form/AppFormHeader.h"

#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/TextLook.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

const TextLook titleLook{.style = TextStyle::title2, .weight = QFont::DemiBold};

} // namespace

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
    titleLook.follow(m_title);
    ThemeFollower::follow(this, [this] { restyleIcon(); });
}

QString AppFormHeader::title() const
{
    return m_title->text();
}

void AppFormHeader::restyleIcon()
{
    // The icon is as tall as a line of the title font: with a line height of 24 px, both the
    // gradient and the pixmap span 24 × 24, drawn at the screen's pixel ratio.
    const int side = QFontMetrics(titleLook.font()).height();
    const QLinearGradient gradient =
        Palette::brandGradient(QRectF(0, 0, side, side), Palette::isDark(palette()));
    m_icon->setPixmap(Icons::pixmap(m_symbol, side, devicePixelRatioF(), gradient));
    m_icon->setFixedSize(side, side);
}
