#pragma once

#include "ui/settings/SettingsContext.h"

#include <QPointer>
#include <QWidget>

class ActivitySection;
class CaptionLabel;
class ClientSetupSection;
class HTTPServerSection;
class PermissionsSection;
class SettingsErrorLabel;
class SwitchCheckBox;

// The "Agenti AI" tab: whether agents may drive the program, what they may do, the HTTP access
// with its token, how to set up a client, and what agents did. Turning agents on or off applies
// the HTTP listener at once.
class AgentsSettingsView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int width = 560;
    static constexpr int height = 640;

    explicit AgentsSettingsView(const SettingsContext& context, QWidget* parent = nullptr);

    [[nodiscard]] HTTPServerSection* httpSection() const { return m_http; }
    [[nodiscard]] ClientSetupSection* clientSection() const { return m_clients; }
    [[nodiscard]] ActivitySection* activitySection() const { return m_activity; }

    // "1 client collegato", otherwise the count and " client collegati".
    [[nodiscard]] static QString connectedText(int count);

protected:
    // The settings are read again: they may have changed meanwhile.
    void showEvent(QShowEvent* event) override;

private:
    [[nodiscard]] QWidget* buildAccessSection();
    void readSettings();
    void showSessionCount();

    SettingsContext m_context;
    SettingsErrorLabel* m_writeError;
    SwitchCheckBox* m_enabled = nullptr;
    CaptionLabel* m_sessions = nullptr;
    PermissionsSection* m_permissions = nullptr;
    HTTPServerSection* m_http = nullptr;
    ClientSetupSection* m_clients = nullptr;
    ActivitySection* m_activity = nullptr;
};
