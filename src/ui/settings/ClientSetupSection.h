#pragma once

#include "agents/MCPClientConfig.h"
#include "ui/settings/SettingsSection.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class CaptionLabel;
class QComboBox;
class StyledButton;

// "Configura un client": the chosen client's instruction and configuration snippet, a copy button,
// and for Claude Desktop a button that writes the entry into its configuration file.
class ClientSetupSection : public SettingsSection
{
    Q_OBJECT

public:
    // How long "Copiato" stays after a copy.
    static constexpr std::chrono::milliseconds copiedDuration{2000};

    explicit ClientSetupSection(QWidget* parent = nullptr);

    [[nodiscard]] MCPClient client() const { return m_client; }
    [[nodiscard]] bool copied() const { return m_copied; }
    [[nodiscard]] std::optional<QString> desktopMessage() const { return m_desktopMessage; }

    // "Aggiunto. Riavvia Claude Desktop per usarlo." and, when the previous file was kept, where.
    [[nodiscard]] static QString installedText(const std::optional<QString>& backupPath);

private:
    void choose(MCPClient client);
    void copySnippet();
    void setCopied(bool copied);
    void setDesktopMessage(std::optional<QString> message);
    // Reads and writes the file off the main thread: it may be anything, anywhere.
    QCoro::Task<> addToClaudeDesktop();

    MCPClient m_client = MCPClient::claudeCode;
    bool m_copied = false;
    std::optional<QString> m_desktopMessage;
    // Counts changes of client, so that an installation that finishes after one says nothing.
    quint64 m_choice = 0;
    QComboBox* m_picker;
    CaptionLabel* m_instruction;
    CaptionLabel* m_snippet;
    StyledButton* m_copy;
    StyledButton* m_claudeDesktop;
    CaptionLabel* m_message;
};
