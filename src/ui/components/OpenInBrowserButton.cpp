/*
 * A browser button: a click opens the resolved address in the browser BrowserChoice picks for the
 * app entry, and the indicator area, Down or Menu pops up a menu built afresh with one item per
 * catalogue browser. setInputs stores the entry, resolution and running flag and calls refresh,
 * which derives style, enabled state, tooltip and accessible text from them. Failures from either
 * path leave through openFailed. The catalogue is held in a QPointer, so each use checks it first.
 */
#include "ui/components/OpenInBrowserButton.h"

#include "core/BrowserCatalog.h"
#include "ui/components/BrowserChoice.h"
#include "ui/components/OpenWithMenuItems.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

OpenInBrowserButton::OpenInBrowserButton(BrowserCatalog* catalog, bool compact, QWidget* parent)
    : StyledButton(
        ButtonStyle::glassTinted(std::nullopt, compact ? ControlSize::small : ControlSize::regular),
        parent)
    , m_catalog(catalog)
    , m_compact(compact)
{
    setObjectName(QStringLiteral("openInBrowserButton"));
    setSymbol(Symbol::browser);
    if (!compact)
        setText(QStringLiteral("Apri"));
    setMenuIndicator(true);
    connect(this, &QAbstractButton::clicked, this, &OpenInBrowserButton::openAddress);
    refresh();
}

void OpenInBrowserButton::setInputs(const Inputs& inputs)
{
    // The defaulted comparison skips refresh when nothing changed.
    if (m_inputs == inputs)
        return;
    m_inputs = inputs;
    refresh();
}

void OpenInBrowserButton::refresh()
{
    const ControlSize size = m_compact ? ControlSize::small : ControlSize::regular;
    // A running app gets the solid accent style; otherwise the glass tint set in the constructor.
    setButtonStyle(m_inputs.isRunning ? ButtonStyle::solidAction(PaletteRole::accentDeep,
                                                                 PaletteRole::onAccentDeep, size)
                                      : ButtonStyle::glassTinted(std::nullopt, size));
    // Without a URL the button is disabled, and mousePressEvent's isEnabled check keeps the menu
    // from opening on a press.
    setEnabled(m_inputs.resolution.url().has_value());
    std::optional<Browser> browser;
    // Without a catalogue the browser stays empty and the tooltip is built without one.
    if (m_catalog)
        browser = BrowserChoice::chosen(*m_catalog, m_inputs.entry);
    setToolTip(BrowserChoice::openToolTip(m_inputs.resolution, browser));
    setAccessibleName(m_compact ? QStringLiteral("Apri nel browser") : QStringLiteral("Apri"));
    // Read after setToolTip so the description matches the new tooltip.
    setAccessibleDescription(toolTip());
}

void OpenInBrowserButton::openAddress()
{
    const std::optional<QUrl> url = m_inputs.resolution.url();
    // The catalogue may have been destroyed, which nulls the QPointer.
    if (!url || !m_catalog)
        return;
    const auto opened = BrowserChoice::open(*m_catalog, m_inputs.entry, *url);
    // On failure the error is turned into the alert text.
    if (!opened)
        Q_EMIT openFailed(BrowserChoice::openFailure(*url, opened.error()));
}

QMenu* OpenInBrowserButton::buildMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("openWithMenu"));
    const std::optional<QUrl> url = m_inputs.resolution.url();
    // Without a URL or catalogue the menu stays empty, and popUpMenu shows nothing.
    if (url && m_catalog) {
        menu->addSection(QStringLiteral("Apri con"));
        OpenWithMenuItems::add(menu, *m_catalog, *url,
                               [this](const QString& message) { Q_EMIT openFailed(message); });
    }
    return menu;
}

void OpenInBrowserButton::popUpMenu()
{
    QMenu* menu = buildMenu();
    // A shown menu frees itself once closed; an empty one is never shown and is deleted right
    // away.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // Placed 2 pixels below the button's bottom-left corner.
    menu->popup(mapToGlobal(rect().bottomLeft() + QPoint(0, 2)));
}

void OpenInBrowserButton::mousePressEvent(QMouseEvent* event)
{
    // Only a left press inside the indicator rect opens the menu; any other press goes to the base
    // class, so a normal click emits clicked and reaches openAddress.
    if (event->button() == Qt::LeftButton && isEnabled()
        && ButtonPainter::menuIndicatorRect(rect(), buttonStyle(), content())
               .contains(event->position().toPoint())) {
        popUpMenu();
        event->accept();
        return;
    }
    StyledButton::mousePressEvent(event);
}

void OpenInBrowserButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Menu) {
        popUpMenu();
        event->accept();
        return;
    }
    StyledButton::keyPressEvent(event);
}
