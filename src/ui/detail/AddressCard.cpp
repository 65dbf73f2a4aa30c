/*
 * Builds the address card and keeps it in step with one app's entry and address resolution. The
 * constructor creates every part hidden in the card body; setAddress stores the entry and
 * resolution and calls fill, which chooses which parts are visible and writes their texts. restyle
 * runs again whenever the appearance changes, redrawing the warning symbol and calling fill again,
 * because the link's colour is written into the label's HTML. browserLine is static and stateless:
 * fill calls it for the browser line, and it can be called on its own.
 */
#include "ui/detail/AddressCard.h"

#include "core/BrowserCatalog.h"
#include "ui/components/ProgressSpinner.h"
#include "ui/detail/DetailText.h"
#include "ui/style/Icons.h"
#include "ui/style/Palette.h"
#include "ui/style/TextLook.h"
#include "ui/style/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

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
    // TextBrowserInteraction is needed for the rich-text anchor to be clickable; any activated
    // link emits openRequested, whatever its href says.
    m_address->setTextInteractionFlags(Qt::TextBrowserInteraction);
    connect(m_address, &QLabel::linkActivated, this, &AddressCard::openRequested);
    auto* missingLayout = new QHBoxLayout(m_missingRow);
    missingLayout->setContentsMargins(0, 0, 0, 0);
    missingLayout->setSpacing(4);
    missingLayout->addWidget(m_missingIcon, 0, Qt::AlignTop);
    missingLayout->addWidget(m_missing, 1);
    // Every part starts hidden and fill decides which ones show, so the card shows nothing until
    // the first fill.
    for (QWidget* part : {static_cast<QWidget*>(m_address), static_cast<QWidget*>(m_template),
                          m_missingRow, static_cast<QWidget*>(m_browser),
                          static_cast<QWidget*>(m_none), static_cast<QWidget*>(m_spinner)}) {
        body()->addWidget(part);
        part->hide();
    }
    TextLook{.style = TextStyle::body}.follow(m_address);
    TextLook{.style = TextStyle::caption, .monospaced = true, .color = TextShade::secondary}.follow(
        m_template);
    TextLook{.style = TextStyle::caption, .color = PaletteRole::warning}.follow(m_missing);
    TextLook{.style = TextStyle::caption, .color = TextShade::secondary}.follow(m_browser);
    TextLook{.color = TextShade::secondary}.follow(m_none);
    // The same restyle runs on each appearance change, so the symbol's pixmap and the link colour
    // follow the theme.
    ThemeFollower::follow(this, [this] { restyle(); });
}

std::optional<QString> AddressCard::browserLine(const BrowserCatalog* catalog,
                                                const AppEntry& entry)
{
    // An absent identifier and an empty one both mean the app names no browser, so there is no
    // line at all.
    if (!entry.browserBundleID || entry.browserBundleID->isEmpty())
        return std::nullopt;
    // A null catalog takes the same path as a browser that is not installed: the raw identifier
    // plus the fallback note.
    if (catalog) {
        if (const std::optional<Browser> browser = catalog->browser(entry.browserBundleID))
            return QStringLiteral("Si apre con ") + browser->name;
    }
    return QStringLiteral("Si apre con ") + *entry.browserBundleID
           + QStringLiteral(" (non installato: si usa il predefinito)");
}

// Both are kept as copies so restyle can fill the card again later without the caller.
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
    // The card has a template exactly when the entry has a url; with a template but no resolution
    // yet only the spinner shows, and with neither only "Nessun indirizzo" shows.
    const bool hasTemplate = entry.url.has_value();
    m_none->setVisible(!hasTemplate);
    m_spinner->setVisible(hasTemplate && !resolution);
    m_address->setVisible(resolution.has_value());
    // The template row appears only when it differs from the resolved text, so an address with no
    // variables is shown once.
    m_template->setVisible(resolution && resolution->urlTemplate != resolution->text);
    m_missingRow->setVisible(resolution && !resolution->missing.isEmpty());
    const std::optional<QString> browser = browserLine(m_catalog, entry);
    m_browser->setVisible(resolution && browser);
    // Without a resolution the labels keep their previous texts, but the lines above have already
    // hidden them.
    if (!resolution)
        return;

    // Only a resolution with a URL becomes a link; otherwise the text is plain and the tooltip is
    // cleared so an old "Apri" tooltip does not linger.
    if (resolution->url()) {
        const QColor accent = Palette::color(PaletteRole::accent, palette());
        m_address->setTextFormat(Qt::RichText);
        // The href is a fixed word that nothing reads; the text is HTML-escaped so characters such
        // as < or & in the address show as typed.
        m_address->setText(QStringLiteral("<a href=\"open\" style=\"color: %1; text-decoration: "
                                          "none;\">%2</a>")
                               .arg(accent.name(), resolution->text.toHtmlEscaped()));
        m_address->setToolTip(QStringLiteral("Apri ") + resolution->text);
    } else {
        m_address->setTextFormat(Qt::PlainText);
        m_address->setText(resolution->text);
        m_address->setToolTip(QString());
    }
    // Assistive technology gets the plain address, not the HTML markup.
    m_address->setAccessibleName(resolution->text);
    m_template->setText(resolution->urlTemplate);
    // The text is written even when nothing is missing; the row was already hidden in that case.
    m_missing->setText(QStringLiteral("Non definite nei file .env: ")
                       + resolution->missing.join(QStringLiteral(", ")));
    if (browser)
        m_browser->setText(*browser);
}

void AddressCard::restyle()
{
    // The symbol's side is the caption font's ascent, so the warning symbol matches the height of
    // the caption text beside it.
    const int side = QFontMetrics(TextStyles::font(TextStyle::caption)).ascent();
    m_missingIcon->setPixmap(Icons::pixmap(Symbol::warning, side, devicePixelRatioF(),
                                           Palette::color(PaletteRole::warning, palette())));
    fill(); // the link's colour is written into its text
}
