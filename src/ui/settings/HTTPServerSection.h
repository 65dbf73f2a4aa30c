#pragma once

#include "ui/settings/SettingsSection.h"

#include <QPointer>

class CaptionLabel;
class HTTPToken;
class MCPHTTPEndpoint;
class QSpinBox;
class SettingsErrorLabel;
class SwitchCheckBox;
class TokenRow;

// "Server HTTP locale": the switch that lets clients in over HTTP and, while it is on, the port,
// the address, the token and whether the listener listens. Changes of the switch and the port
// are applied to the listener at once.
class HTTPServerSection : public SettingsSection
{
    Q_OBJECT

public:
    HTTPServerSection(MCPHTTPEndpoint* endpoint, HTTPToken* token, SettingsErrorLabel* writeError,
                      QWidget* parent = nullptr);

    [[nodiscard]] TokenRow* tokenRow() const { return m_tokenRow; }

    // Shows the stored settings.
    void readSettings();

    // "http://127.0.0.1:<port>/mcp".
    [[nodiscard]] static QString address(quint16 port);

private:
    void showListener();

    QPointer<MCPHTTPEndpoint> m_endpoint;
    SettingsErrorLabel* m_writeError;
    SwitchCheckBox* m_enabled;
    QWidget* m_details;
    QSpinBox* m_port;
    CaptionLabel* m_address;
    TokenRow* m_tokenRow;
    CaptionLabel* m_state;
};
