/*
 * Draws an app's monogram. `initials` takes up to two leading characters from the name,
 * `colorIndex` turns the id into a palette slot, and the static `paint` combines both inside any
 * rectangle it is given. That lets other painting code draw the same badge without a widget, while
 * the widget only stores the id and name and repaints through `paint`.
 */
#include "ui/components/AppMonogram.h"

#include "ui/style/Glass.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QPainter>

AppMonogram::AppMonogram(int size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(size, size);
}

void AppMonogram::setApp(const QString& appID, const QString& name)
{
    // An unchanged id and name cost no repaint.
    if (m_appID == appID && m_name == name)
        return;
    m_appID = appID;
    m_name = name;
    update();
}

QString AppMonogram::initials(const QString& name)
{
    // `SkipEmptyParts` drops leading and doubled spaces, so "  web  app server" gives the words
    // "web", "app", "server" and the initials "WA".
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString result;
    for (qsizetype i = 0; i < qMin<qsizetype>(2, words.size()); ++i) {
        // One whole character, also when it lies outside the basic plane.
        const QString& word = words.at(i);
        // Such a character is a surrogate pair of two `QChar`s; taking one unit alone would leave
        // half a pair that cannot be drawn.
        const qsizetype length = word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1;
        result += word.left(length);
    }
    return result.isEmpty() ? QStringLiteral("?") : result.toUpper();
}

int AppMonogram::colorIndex(const QString& appID)
{
    quint32 hash = 0;
    for (const char32_t scalar : appID.toUcs4())
        hash = (hash * 31 + scalar) % 65536;
    return static_cast<int>(hash % Palette::monogramColorCount);
}

void AppMonogram::paint(QPainter& painter, const QRectF& rect, const QString& appID,
                        const QString& name, const QPalette& palette)
{
    const qreal size = qMin(rect.width(), rect.height());
    // A square of the shorter side is centred in the rectangle, so a wide or tall cell still gets
    // a square badge.
    const QRectF square(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    const QColor color = Palette::monogramColor(colorIndex(appID), Palette::isDark(palette));
    // `save` and `restore` leave the caller's painter with its own hints, font and pen.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The corner radius and the text size scale with the square: at 40 px the radius is 11.2 and
    // the text 15.2 px.
    Glass::paint(painter, Glass::roundedRect(square, size * 0.28), palette, color, 0.18);
    QFont font = TextStyles::pixelSized(size * 0.38, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(square, Qt::AlignCenter, initials(name));
    painter.restore();
}

void AppMonogram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_appID, m_name, palette());
}
