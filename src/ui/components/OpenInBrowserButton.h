#pragma once

#include "core/AppEntry.h"
#include "env/URLResolution.h"
#include "ui/components/StyledButton.h"

#include <QPointer>

class BrowserCatalog;
class QMenu;

// Opens an app's address in its browser; its chevron offers the address in every installed
// browser ("Apri con"). Prominent while the app runs, disabled when the address is not one.
class OpenInBrowserButton : public StyledButton
{
    Q_OBJECT

public:
    struct Inputs
    {
        AppEntry entry;
        URLResolution resolution;
        bool isRunning = false;
        bool operator==(const Inputs&) const = default;
    };

    OpenInBrowserButton(BrowserCatalog* catalog, bool compact, QWidget* parent = nullptr);

    [[nodiscard]] const Inputs& inputs() const { return m_inputs; }
    void setInputs(const Inputs& inputs);

    // The main action: the address in the chosen browser.
    void openAddress();
    // The menu of the chevron, built afresh (the installed browsers may have changed).
    [[nodiscard]] QMenu* buildMenu();

Q_SIGNALS:
    // The address could not be opened; the text is the error alert's.
    void openFailed(const QString& message);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();
    void popUpMenu();

    QPointer<BrowserCatalog> m_catalog;
    bool m_compact;
    Inputs m_inputs;
};
