#include "ui/detail/AddressCard.h"

#include "core/BrowserCatalog.h"
#include "ui/components/ProgressSpinner.h"
#include "ui/detail/DetailText.h"
#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/TextStyles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

void setTextColor(QLabel* label, const QColor& color)
{
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    colors.setColor(QPalette::Text, color);
    label->setPalette(colors);
}

} // namespace

AddressCard::AddressCard(BrowserCatalog* catalog, QWidget* parent)
    : DetailCard(QStringLiteral("Indirizzo"), Symbol::globe, parent)
    , m_catalog(catalog)
    , m_address(DetailText::label(QStringLiteral("addressText"), this))
    , m_template(DetailText::label(QStringLiteral("addressTemplate"), this))
    , m_missingRow(new QWidget(this))
    , m_missingIcon(new QLabel(m_missingRow))
    , m_missing(DetailText::label(QStringLiteral("addressMissing"), m_missingRow))
    , m_browser(DetailText::label(QStringLiteral("addressBrowser"), this))
    , m_none(DetailText::label(QStringLiteral("addressNone"), this))
    , m_spinner(new ProgressSpinner(16, this))
{
    setObjectName(QStringLiteral("addressCard"));
    m_none->setText(QStringLiteral("Nessun indirizzo"));
    m_spinner->setObjectName(QStringLiteral("addressSpinner"));
    m_address->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(m_address, &QLabel::linkActivated, this, &AddressCard::openRequested);
    auto* missingLayout = new QHBoxLayout(m_missingRow);
    missingLayout->setContentsMargins(0, 0, 0, 0);
    missingLayout->setSpacing(4);
    missingLayout->addWidget(m_missingIcon, 0, Qt::AlignTop);
    missingLayout->addWidget(m_missing, 1);
    for (QWidget* part : {static_cast<QWidget*>(m_address), static_cast<QWidget*>(m_template),
                          m_missingRow, static_cast<QWidget*>(m_browser),
                          static_cast<QWidget*>(m_none), static_cast<QWidget*>(m_spinner)}) {
        body()->addWidget(part);
        part->hide();
    }
    restyle();
}

std::optional<QString> AddressCard::browserLine(const BrowserCatalog* catalog,
                                                const AppEntry& entry)
{
    if (!entry.browserBundleID || entry.browserBundleID->isEmpty())
        return std::nullopt;
    if (catalog) {
        if (const std::optional<Browser> browser = catalog->browser(entry.browserBundleID))
            return QStringLiteral("Si apre con ") + browser->name;
    }
    return QStringLiteral("Si apre con ") + *entry.browserBundleID
           + QStringLiteral(" (non installato: si usa il predefinito)");
}

void AddressCard::setAddress(const AppEntry& entry, const std::optional<URLResolution>& resolution)
{
    m_entry = entry;
    m_resolution = resolution;
    fill();
}

void AddressCard::fill()
{
    const AppEntry& entry = m_entry;
    const std::optional<URLResolution>& resolution = m_resolution;
    const bool hasTemplate = entry.url.has_value();
    m_none->setVisible(!hasTemplate);
    m_spinner->setVisible(hasTemplate && !resolution);
    m_address->setVisible(resolution.has_value());
    m_template->setVisible(resolution && resolution->urlTemplate != resolution->text);
    m_missingRow->setVisible(resolution && !resolution->missing.isEmpty());
    const std::optional<QString> browser = browserLine(m_catalog, entry);
    m_browser->setVisible(resolution && browser);
    if (!resolution)
        return;

    if (resolution->url()) {
        const QColor accent = Palette::color(PaletteRole::accent, palette());
        m_address->setTextFormat(Qt::RichText);
        m_address->setText(QStringLiteral("<a href=\"open\" style=\"color: %1; text-decoration: "
                                          "none;\">%2</a>")
                               .arg(accent.name(), resolution->text.toHtmlEscaped()));
        m_address->setToolTip(QStringLiteral("Apri ") + resolution->text);
    } else {
        m_address->setTextFormat(Qt::PlainText);
        m_address->setText(resolution->text);
        m_address->setToolTip(QString());
    }
    m_address->setAccessibleName(resolution->text);
    m_template->setText(resolution->urlTemplate);
    m_missing->setText(QStringLiteral("Non definite nei file .env: ")
                       + resolution->missing.join(QStringLiteral(", ")));
    if (browser)
        m_browser->setText(*browser);
}

void AddressCard::changeEvent(QEvent* event)
{
    DetailCard::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        restyle();
}

void AddressCard::restyle()
{
    const QPalette& colors = palette();
    const QColor secondary = Palette::secondaryText(colors);
    m_address->setFont(TextStyles::font(TextStyle::body));
    m_template->setFont(TextStyles::monospaced(TextStyle::caption));
    setTextColor(m_template, secondary);
    const QColor warning = Palette::color(PaletteRole::warning, colors);
    const QFont caption = TextStyles::font(TextStyle::caption);
    m_missing->setFont(caption);
    setTextColor(m_missing, warning);
    const int side = QFontMetrics(caption).ascent();
    m_missingIcon->setPixmap(Icons::pixmap(Symbol::warning, side, devicePixelRatioF(), warning));
    m_browser->setFont(TextStyles::font(TextStyle::caption));
    setTextColor(m_browser, secondary);
    setTextColor(m_none, secondary);
    fill(); // the link's colour is written into its text
}
