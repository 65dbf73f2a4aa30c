/*
 * Builds the local HTTP server section: a switch, then a details panel that is shown only while
 * the setting is on, holding the port field, the address, the token row and the listener state.
 * Each user change is written through MCPSettings and reported to the shared error label. The
 * endpoint is asked to apply the settings only when the write succeeded, and the stored settings
 * are then read back so the controls show what was actually stored. The state line follows the
 * endpoint's port and error signals. The endpoint is held through a QPointer, so every use checks
 * it first.
 */
#include "ui/settings/HTTPServerSection.h"

#include "agents/MCPSettings.h"
#include "agents/http/MCPHTTPEndpoint.h"
#include "ui/components/CaptionLabel.h"
#include "ui/components/SwitchCheckBox.h"
#include "ui/settings/SettingsErrorLabel.h"
#include "ui/settings/TokenRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The ports the listener takes; any other stored value means the default.
constexpr int lowestPort = 1024;
constexpr int highestPort = 65535;

// Puts a title before a control that takes the rest of the row (stretch 1). The buddy ties the
// title to the control for mnemonics, and the label text becomes the control's accessible name.
// Callers that want the control at its own width change the stretch afterwards, as the port row
// does.
QWidget* labelledRow(const QString& label, QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* title = new QLabel(label, row);
    title->setBuddy(control);
    control->setAccessibleName(label);
    layout->addWidget(title);
    layout->addWidget(control, 1);
    return row;
}

} // namespace

HTTPServerSection::HTTPServerSection(MCPHTTPEndpoint* endpoint, HTTPToken* token,
                                     SettingsErrorLabel* writeError, QWidget* parent)
    : SettingsSection(QStringLiteral("Server HTTP locale"), parent)
    , m_endpoint(endpoint)
    , m_writeError(writeError)
    , m_enabled(new SwitchCheckBox(QStringLiteral("Accetta client via HTTP su questo computer"),
                                   SwitchCheckBox::Form::row, this))
    , m_details(new QWidget(this))
    , m_port(new QSpinBox(m_details))
    , m_address(new CaptionLabel(QString(), m_details))
    , m_tokenRow(new TokenRow(token, m_details))
    , m_state(new CaptionLabel(QString(), m_details))
{
    setObjectName(QStringLiteral("httpServerSection"));
    m_enabled->setObjectName(QStringLiteral("httpSwitch"));
    addWidget(m_enabled);
    addWidget(new CaptionLabel(
        QStringLiteral("Per i client che non avviano programmi locali. Ascolta solo su 127.0.0.1 "
                       "e richiede il token. Di solito non serve: Claude Code, Claude Desktop, "
                       "Cursor e gli altri usano il collegamento diretto."),
        this));

    m_details->setObjectName(QStringLiteral("httpDetails"));
    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->setSpacing(rowSpacing);

    m_port->setObjectName(QStringLiteral("httpPortField"));
    m_port->setRange(lowestPort, highestPort);
    m_port->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_port->setAlignment(Qt::AlignRight);
    // Six digit widths plus padding, so any five-digit port fits while the spin buttons are
    // hidden.
    m_port->setMinimumWidth(QFontMetrics(m_port->font()).horizontalAdvance(QStringLiteral("000000"))
                            + 16);
    m_port->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* portRow = labelledRow(QStringLiteral("Porta"), m_port, m_details);
    // The title is item 0 and the field is item 1. Clearing the field's stretch and appending a
    // stretch keeps the fixed-width field next to its label instead of spreading it across the
    // row.
    static_cast<QHBoxLayout*>(portRow->layout())->setStretch(1, 0);
    static_cast<QHBoxLayout*>(portRow->layout())->addStretch(1);
    details->addWidget(portRow);

    m_address->setObjectName(QStringLiteral("httpAddress"));
    m_address->setTextStyle(TextStyle::callout, true);
    m_address->setPrimary(true);
    m_address->setSelectable(true);
    details->addWidget(labelledRow(QStringLiteral("Indirizzo"), m_address, m_details));

    details->addWidget(m_tokenRow);
    details->addWidget(new CaptionLabel(
        QStringLiteral("Il client deve inviare l'intestazione Authorization: Bearer <token>. "
                       "Rigenerando il token, i client già configurati smettono di funzionare."),
        m_details));
    m_state->setObjectName(QStringLiteral("httpState"));
    details->addWidget(m_state);
    addWidget(m_details);

    // A failed write leaves the endpoint alone. readSettings runs in both cases, so after a
    // failure the switch flips back to the stored value and the details panel follows it.
    connect(m_enabled, &QAbstractButton::clicked, this, [this](bool on) {
        if (m_writeError->report(MCPSettings().setHTTPEnabled(on)) && m_endpoint)
            m_endpoint->applyHTTPSettings();
        readSettings();
    });
    // The address follows every port the field holds as the user types; the setting and the
    // listener wait for the one the user commits (Return, or leaving the field), not every digit.
    connect(m_port, &QSpinBox::valueChanged, this,
            [this](int port) { m_address->setText(address(static_cast<quint16>(port))); });
    // editingFinished also fires when focus leaves an unchanged field; comparing with the stored
    // port then skips the write and applyHTTPSettings. Example: stored 8080, the user types 9090
    // and presses Return, so 9090 is written, applied, and shown again by readSettings. If that
    // write fails, readSettings brings back 8080.
    connect(m_port, &QAbstractSpinBox::editingFinished, this, [this] {
        const int port = m_port->value();
        if (port == MCPSettings().httpPort())
            return;
        if (m_writeError->report(MCPSettings().setHTTPPort(static_cast<quint16>(port)))
            && m_endpoint)
            m_endpoint->applyHTTPSettings();
        readSettings();
    });
    // Without an endpoint the section still edits the stored settings, but the state line stays
    // hidden because showListener finds neither an error nor a bound port.
    if (m_endpoint) {
        connect(m_endpoint, &MCPHTTPEndpoint::httpPortChanged, this,
                &HTTPServerSection::showListener);
        connect(m_endpoint, &MCPHTTPEndpoint::httpErrorChanged, this,
                &HTTPServerSection::showListener);
    }
    readSettings();
}

QString HTTPServerSection::address(quint16 port)
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(port) + QStringLiteral("/mcp");
}

void HTTPServerSection::readSettings()
{
    const MCPSettings settings;
    m_enabled->setChecked(settings.httpEnabled());
    m_details->setVisible(settings.httpEnabled());
    // Blocks valueChanged while the stored port is loaded, so the typing handler does not run; the
    // address is set explicitly from the same stored value.
    const QSignalBlocker quiet(m_port);
    m_port->setValue(settings.httpPort());
    m_address->setText(address(settings.httpPort()));
    showListener();
}

void HTTPServerSection::showListener()
{
    const std::optional<QString> error = m_endpoint ? m_endpoint->httpError() : std::nullopt;
    const bool listening = m_endpoint && m_endpoint->httpPort().has_value();
    // An error takes precedence over a bound port: if both are present, the line shows the error
    // in the stop colour and with no symbol.
    if (error) {
        m_state->setText(*error);
        m_state->setRole(PaletteRole::stop);
        m_state->setSymbol(std::nullopt);
    } else if (listening) {
        m_state->setText(QStringLiteral("In ascolto"));
        m_state->setRole(PaletteRole::running);
        m_state->setSymbol(Symbol::checkmarkCircle);
    }
    // With neither an error nor a bound port, the label keeps its last text but is hidden.
    m_state->setVisible(error || listening);
}
