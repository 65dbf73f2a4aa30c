/*
 * Picks and uses the browser for an app, and builds the Italian texts about it. `chosen` asks the
 * catalogue for the app's preference, passing the default browser id read from `GeneralSettings`
 * at every call, so a changed setting applies at once. `open` hands the address and that choice to
 * the catalogue.
 */
#include "ui/components/BrowserChoice.h"

#include "core/BrowserCatalog.h"
#include "core/GeneralSettings.h"

namespace BrowserChoice {

std::optional<Browser> chosen(const BrowserCatalog& catalog, const AppEntry& app)
{
    return catalog.preferredBrowser(app, GeneralSettings().defaultBrowserBundleID());
}

std::expected<void, QString> open(const BrowserCatalog& catalog, const AppEntry& app,
                                  const QUrl& url)
{
    return catalog.open(url, chosen(catalog, app));
}

QString openToolTip(const URLResolution& resolution, const std::optional<Browser>& browser)
{
    // Missing variables are reported before the address is checked, since an address with
    // unresolved variables is not worth judging. The hint uses the first one: missing PORT and
    // HOST end with "${PORT:-3000}.".
    if (!resolution.missing.isEmpty())
        return QStringLiteral("Variabili non definite: ")
               + resolution.missing.join(QStringLiteral(", "))
               + QStringLiteral(
                   ". Aggiungile a un file .env oppure indica un valore predefinito, es. ${")
               + resolution.missing.first() + QStringLiteral(":-3000}.");
    if (!resolution.url())
        return QStringLiteral("Indirizzo non valido: ") + resolution.text;
    return QStringLiteral("Apri ") + resolution.text + QStringLiteral(" con ")
           + (browser ? browser->name : QStringLiteral("il browser predefinito"));
}

QString openFailure(const QUrl& url, const QString& reason)
{
    return QStringLiteral("Impossibile aprire %1: %2").arg(url.toDisplayString(), reason);
}

} // namespace BrowserChoice
