#pragma once

#include "ui/settings/SettingsContext.h"

#include <QWidget>

class AgentsSettingsView;
class GeneralSettingsView;
class QTabWidget;

// The settings window, "Impostazioni": the tabs "Generali" and "Agenti AI", each at its own size.
// An ordinary top-level window that goes away when closed, and with it its own state (a token
// shown, the client chosen, the log filter); the settings themselves are stored as they change.
class SettingsWindow : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsWindow(const SettingsContext& context, QWidget* parent = nullptr);

    [[nodiscard]] QTabWidget* tabs() const { return m_tabs; }
    [[nodiscard]] GeneralSettingsView* generalView() const { return m_general; }
    [[nodiscard]] AgentsSettingsView* agentsView() const { return m_agents; }

    void showGeneral();
    void showAgents();

private:
    // Each tab has its own size; the window takes it when the tab is chosen.
    void fitTab();

    QTabWidget* m_tabs;
    GeneralSettingsView* m_general;
    AgentsSettingsView* m_agents;
};
