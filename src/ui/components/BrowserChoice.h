#pragma once

#include "core/AppEntry.h"
#include "core/Browser.h"
#include "env/URLResolution.h"

#include <QString>
#include <QUrl>

#include <expected>
#include <optional>

class BrowserCatalog;

// Which browser opens an app's address, and the texts that say so. Used by the open button, the
// list's "Apri nel browser" and the detail's shortcut.
namespace BrowserChoice {

// The app's own browser when installed, else the default browser of the settings when installed,
// else none: the desktop's default handler.
[[nodiscard]] std::optional<Browser> chosen(const BrowserCatalog& catalog, const AppEntry& app);

// Opens the address with the chosen browser; the error is the system's reason.
[[nodiscard]] std::expected<void, QString> open(const BrowserCatalog& catalog, const AppEntry& app,
                                                const QUrl& url);

// The open button's tooltip: the missing variables with a hint, an address that is not one, or
// what opens with which browser.
[[nodiscard]] QString openToolTip(const URLResolution& resolution,
                                  const std::optional<Browser>& browser);

// The error alert's text when an address could not be opened.
[[nodiscard]] QString openFailure(const QUrl& url, const QString& reason);

} // namespace BrowserChoice
