/*
 * Keeps a combo box whose item data are browser ids. `rebuild` recreates every item from the
 * catalogue and the current selection; it runs when the catalogue reports a change, when
 * `setSelection` brings a new id, and after the user leaves a stale entry. User picks go through
 * `userChose`, which alone emits `selectionChanged`.
 */
#include "ui/components/BrowserPicker.h"

#include "core/BrowserCatalog.h"
#include "ui/components/BrowserLabel.h"

#include <QSignalBlocker>

BrowserPicker::BrowserPicker(BrowserCatalog* catalog, const QString& title,
                             const QString& defaultLabel, QWidget* parent)
    : QComboBox(parent)
    , m_catalog(catalog)
    , m_title(title)
    , m_defaultLabel(defaultLabel)
{
    setAccessibleName(title);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (m_catalog)
        connect(m_catalog, &BrowserCatalog::browsersChanged, this, &BrowserPicker::rebuild);
    connect(this, &QComboBox::activated, this, &BrowserPicker::userChose);
    rebuild();
}

void BrowserPicker::setSelection(const QString& id)
{
    if (id == m_selection)
        return;
    m_selection = id;
    rebuild();
}

void BrowserPicker::rebuild()
{
    // Clearing and refilling would emit index changes; blocking them keeps a rebuild from looking
    // like a choice.
    const QSignalBlocker quiet(this);
    clear();
    addItem(m_defaultLabel, QString());
    insertSeparator(count());
    // The empty id is always there as the default row, so it never needs a stale entry.
    bool installed = m_selection.isEmpty();
    if (m_catalog) {
        for (const Browser& browser : m_catalog->browsers()) {
            addItem(BrowserLabel::icon(*m_catalog, browser), browser.name, browser.id);
            installed = installed || browser.id == m_selection;
        }
    }
    if (!installed)
        addItem(m_selection + QLatin1String(notInstalledSuffix), m_selection);
    // Every selection has a row by now, the stale one included, so `findData` always finds one.
    setCurrentIndex(findData(m_selection));
}

void BrowserPicker::userChose(int index)
{
    const QString id = itemData(index).toString();
    // Choosing the row already chosen changes nothing and emits nothing.
    if (id == m_selection)
        return;
    // The entry of a browser that is not installed any more goes once another is chosen.
    const bool hadStaleEntry =
        !m_selection.isEmpty() && !(m_catalog && m_catalog->browser(m_selection));
    m_selection = id;
    if (hadStaleEntry)
        rebuild();
    Q_EMIT selectionChanged(id);
}
