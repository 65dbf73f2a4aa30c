#pragma once

#include <QComboBox>
#include <QPointer>
#include <QString>

class BrowserCatalog;

// Chooses a browser by its id: first the default choice (the empty id), then every installed
// browser with its icon, in the catalogue's order. A stored choice whose browser is no longer
// installed stays listed, marked " (non installato)", and stays chosen until the user changes it.
// The list follows the catalogue while it is shown.
class BrowserPicker : public QComboBox
{
    Q_OBJECT

public:
    static constexpr auto notInstalledSuffix = " (non installato)";

    // `title` names the picker (its form row shows it); `defaultLabel` stands for the empty id.
    BrowserPicker(BrowserCatalog* catalog, const QString& title, const QString& defaultLabel,
                  QWidget* parent = nullptr);

    [[nodiscard]] QString title() const { return m_title; }
    // The chosen browser's id; empty for the default.
    [[nodiscard]] QString selection() const { return m_selection; }
    // Chooses without telling selectionChanged.
    void setSelection(const QString& id);

Q_SIGNALS:
    // The user chose another entry.
    void selectionChanged(const QString& id);

private:
    void rebuild();
    void userChose(int index);

    QPointer<BrowserCatalog> m_catalog;
    QString m_title;
    QString m_defaultLabel;
    QString m_selection;
};
