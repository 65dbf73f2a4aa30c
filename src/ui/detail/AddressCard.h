#pragma once

#include "core/AppEntry.h"
#include "env/URLResolution.h"
#include "ui/detail/DetailCard.h"

#include <optional>

class BrowserCatalog;
class ProgressSpinner;
class QLabel;

// The "Indirizzo" card: the app's resolved address as a link that opens it, the template when it
// differs, the variables that are missing, and which browser opens it; a spinner while the
// address is being worked out; "Nessun indirizzo" without a template.
class AddressCard : public DetailCard
{
    Q_OBJECT

public:
    explicit AddressCard(BrowserCatalog* catalog, QWidget* parent = nullptr);

    // The resolution is none while it is being worked out (or when the app has no template).
    void setAddress(const AppEntry& entry, const std::optional<URLResolution>& resolution);

    // "Si apre con Firefox", or with the identifier and "(non installato: si usa il
    // predefinito)" when that browser is not installed; none when the app names no browser.
    [[nodiscard]] static std::optional<QString> browserLine(const BrowserCatalog* catalog,
                                                            const AppEntry& entry);

Q_SIGNALS:
    // The user clicked the address.
    void openRequested();

private:
    // The symbol and the link, drawn in the appearance's colours.
    void restyle();
    void fill();

    BrowserCatalog* m_catalog;
    QLabel* m_address;
    QLabel* m_template;
    QWidget* m_missingRow;
    QLabel* m_missingIcon;
    QLabel* m_missing;
    QLabel* m_browser;
    QLabel* m_none;
    ProgressSpinner* m_spinner;
    AppEntry m_entry;
    std::optional<URLResolution> m_resolution;
};
