/*
 * Turns symbols into tinted images. mask takes the theme's symbolic icon or the built-in drawing
 * as a black shape, filled recolours it with a brush, pixmap caches solid-colour results, and
 * paint draws a centred square. icon wraps SymbolIconEngine, which reads the application palette
 * each time it draws, so its icons follow appearance changes. setUseIconTheme switches the source
 * and is part of the cache key.
 */
#include "ui/style/Icons.h"

#include "ui/style/SymbolDrawings.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPixmapCache>

#include <optional>

namespace {

// mask reads this flag and pixmap puts it in the cache key, so toggling it never reuses images
// from the other source.
bool useIconTheme = true;

// The symbol as a black mask of the given size in device pixels: the theme's monochrome icon
// when there is one, else our drawing.
QImage mask(Symbol symbol, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A symbol with no theme name leaves only the suffix, which the comparison below rejects, so
    // it falls through to the drawing.
    const QString name = Icons::themeName(symbol) + QStringLiteral("-symbolic");
    if (useIconTheme && name != QStringLiteral("-symbolic") && QIcon::hasThemeIcon(name)) {
        const QPixmap themed = QIcon::fromTheme(name).pixmap(QSize(pixels, pixels));
        if (!themed.isNull()) {
            QPainter painter(&image);
            painter.drawPixmap(QRect(0, 0, pixels, pixels), themed);
            // SourceIn keeps the theme pixmap's alpha and paints it black, discarding its own
            // colours so it behaves like the drawn mask.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(image.rect(), Qt::black);
            return image;
        }
    }
    QPainter painter(&image);
    // The symbol's drawing grid is scaled onto the pixel square.
    painter.scale(pixels / SymbolDrawings::gridSize, pixels / SymbolDrawings::gridSize);
    SymbolDrawings::draw(painter, symbol);
    return image;
}

QImage filled(Symbol symbol, int pixels, qreal devicePixelRatio, const QBrush& brush)
{
    QImage image = mask(symbol, pixels);
    QPainter painter(&image);
    // SourceIn puts the brush only where the mask is opaque, keeping its antialiased edges.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // A gradient is given in the logical coordinates of the symbol's square.
    painter.scale(devicePixelRatio, devicePixelRatio);
    // For example, 36 pixels at ratio 2 fill an 18-unit logical square, the space a gradient brush
    // is defined in.
    painter.fillRect(QRectF(0, 0, pixels / devicePixelRatio, pixels / devicePixelRatio), brush);
    return image;
}

// An icon drawn at any size in the palette's colour of the moment.
class SymbolIconEngine : public QIconEngine
{
public:
    SymbolIconEngine(Symbol symbol, std::optional<PaletteRole> tint)
        : m_symbol(symbol)
        , m_tint(tint)
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        Icons::paint(*painter, QRectF(rect), m_symbol, color(mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // A non-square request gets the square glyph centred with transparent margins: 24 × 16
        // gives side 16, offset (4, 0).
        const int side = qMin(size.width(), size.height());
        QPixmap square = Icons::pixmap(m_symbol, side, scale, color(mode));
        if (size.width() == size.height())
            return square;
        // The result holds size × scale device pixels, so its logical size is the one requested.
        QPixmap result(size * scale);
        result.setDevicePixelRatio(scale);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        painter.drawPixmap(QPointF((size.width() - side) / 2.0, (size.height() - side) / 2.0),
                           square);
        return result;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    [[nodiscard]] QIconEngine* clone() const override
    {
        return new SymbolIconEngine(m_symbol, m_tint);
    }
    [[nodiscard]] QString key() const override { return QStringLiteral("orvane-symbol"); }

private:
    // The colour is chosen in order: disabled mode first, then the tint, then selection's
    // highlighted text, then the window text. It is read from the current application palette on
    // every call.
    [[nodiscard]] QColor color(QIcon::Mode mode) const
    {
        const QPalette palette = QApplication::palette();
        if (mode == QIcon::Disabled)
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        if (m_tint)
            return Palette::color(*m_tint, palette);
        if (mode == QIcon::Selected)
            return palette.color(QPalette::HighlightedText);
        return palette.color(QPalette::WindowText);
    }

    Symbol m_symbol;
    std::optional<PaletteRole> m_tint;
};

} // namespace

namespace Icons {

// The freedesktop name for each symbol; an empty name means the built-in drawing is always used.
QString themeName(Symbol symbol)
{
    switch (symbol) {
    case Symbol::play:
        return QStringLiteral("media-playback-start");
    case Symbol::stop:
        return QStringLiteral("media-playback-stop");
    case Symbol::restart:
    case Symbol::restartCircle:
        return QStringLiteral("view-refresh");
    case Symbol::trash:
        return QStringLiteral("user-trash");
    case Symbol::browser:
        return QStringLiteral("web-browser");
    case Symbol::globe:
        return QStringLiteral("network-workgroup");
    case Symbol::plus:
        return QStringLiteral("list-add");
    case Symbol::stopCircle:
        return QStringLiteral("process-stop");
    case Symbol::appStack:
        // No freedesktop icon shows stacked layers: the mark is always our own drawing.
        return {};
    case Symbol::box:
        return QStringLiteral("package-x-generic");
    case Symbol::warning:
        return QStringLiteral("dialog-warning");
    case Symbol::sliders:
        return QStringLiteral("document-properties");
    case Symbol::terminal:
        return QStringLiteral("utilities-terminal");
    case Symbol::folder:
        return QStringLiteral("folder");
    case Symbol::reveal:
        return QStringLiteral("folder-open");
    case Symbol::key:
        return QStringLiteral("dialog-password");
    case Symbol::close:
        return QStringLiteral("window-close");
    case Symbol::notes:
        return QStringLiteral("format-justify-left");
    case Symbol::log:
        return QStringLiteral("text-x-generic");
    case Symbol::search:
        return QStringLiteral("edit-find");
    case Symbol::chevronDown:
        return QStringLiteral("pan-down");
    case Symbol::chevronUp:
        return QStringLiteral("pan-up");
    case Symbol::settings:
        return QStringLiteral("preferences-system");
    case Symbol::sparkles:
    case Symbol::radioWaves:
        // No freedesktop icon shows these: always our own drawing.
        return {};
    case Symbol::checkmark:
        return QStringLiteral("object-select");
    case Symbol::checkmarkCircle:
        return QStringLiteral("emblem-ok");
    case Symbol::edit:
        return QStringLiteral("document-edit");
    case Symbol::errorOctagon:
        return QStringLiteral("dialog-error");
    case Symbol::unknownLine:
        return QStringLiteral("dialog-question");
    case Symbol::lock:
        return QStringLiteral("changes-prevent");
    case Symbol::eye:
        return QStringLiteral("view-reveal");
    case Symbol::eyeSlash:
        return QStringLiteral("view-conceal");
    case Symbol::copy:
        return QStringLiteral("edit-copy");
    case Symbol::plusCircle:
        // The theme's "list-add" has no circle.
        return {};
    case Symbol::minusCircle:
        return QStringLiteral("list-remove");
    case Symbol::xmarkCircle:
        return QStringLiteral("edit-clear");
    }
    return {};
}

QIcon icon(Symbol symbol)
{
    return QIcon(new SymbolIconEngine(symbol, std::nullopt));
}

QIcon icon(Symbol symbol, PaletteRole tint)
{
    return QIcon(new SymbolIconEngine(symbol, tint));
}

QPixmap pixmap(Symbol symbol, int size, qreal devicePixelRatio, const QBrush& brush)
{
    // For example, 16 at ratio 1.5 gives 24 pixels. At least one pixel is always made.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    // Single colours are cached: list rows draw the same few glyphs over and over.
    QString key;
    // Only solid brushes get a key, made of the symbol, pixel size, colour and theme flag.
    // Gradients and other brushes are rendered every time.
    if (brush.style() == Qt::SolidPattern)
        key = QStringLiteral("orvane-symbol-%1-%2-%3-%4")
                  .arg(static_cast<int>(symbol))
                  .arg(pixels)
                  .arg(brush.color().rgba(), 0, 16)
                  .arg(useIconTheme);
    QPixmap result;
    if (!key.isEmpty() && QPixmapCache::find(key, &result))
        return result;
    result = QPixmap::fromImage(filled(symbol, pixels, devicePixelRatio, brush));
    // The ratio makes the pixmap's logical size pixels divided by the ratio.
    result.setDevicePixelRatio(devicePixelRatio);
    if (!key.isEmpty())
        QPixmapCache::insert(key, result);
    return result;
}

void paint(QPainter& painter, const QRectF& rect, Symbol symbol, const QBrush& brush)
{
    // The glyph is the largest square centred in the rectangle.
    const qreal side = qMin(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    // A painter without a device falls back to ratio 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The pixmap is made at the rounded-up side, and its whole surface is drawn into the exact
    // square. A side of 13.5 at ratio 2 takes a 28-pixel image drawn into 13.5.
    painter.drawPixmap(square, pixmap(symbol, qCeil(side), ratio, brush),
                       QRectF(0, 0, qCeil(side) * ratio, qCeil(side) * ratio));
}

void setUseIconTheme(bool use)
{
    useIconTheme = use;
}

} // namespace Icons
