#pragma once

#include "core/AppEntry.h"
#include "core/AppProcess.h"
#include "ui/components/StyledButton.h"

#include <QPointer>

class PortGuard;
class ProcessManager;

// Starts a stopped app and stops a running one; a spinner while it stops. A glass tile of
// 30 x 18 whose glyph is green to start and red to stop.
class RunToggleButton : public StyledButton
{
    Q_OBJECT

public:
    static constexpr QSize tileSize{30, 18};

    // How the toggle looks and what it does for a status; list rows paint the same.
    struct Look
    {
        std::optional<Symbol> symbol;
        bool busy = false;
        QString toolTip;
        PaletteRole glyph = PaletteRole::go;
        bool enabled = true;
    };
    [[nodiscard]] static Look look(AppProcess::Status status);
    [[nodiscard]] static ButtonStyle style(AppProcess::Status status);
    // "Avvia web", "Arresta web", "In arresto web".
    [[nodiscard]] static QString accessibleLabel(AppProcess::Status status, const QString& appName);
    // What a click does: the user's start (its questions window-modal on `window`), or a stop;
    // nothing while stopping.
    static void toggle(const AppEntry& entry, AppProcess::Status status, ProcessManager& manager,
                       PortGuard* guard, QObject* window);

    RunToggleButton(ProcessManager* manager, PortGuard* guard, QWidget* parent = nullptr);

    [[nodiscard]] const AppEntry& entry() const { return m_entry; }
    void setEntry(const AppEntry& entry);

private:
    void refresh();

    QPointer<ProcessManager> m_manager;
    QPointer<PortGuard> m_guard;
    QPointer<AppProcess> m_process;
    AppEntry m_entry;
};
