#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class MainWindow;
class ProcessManager;
class QAction;
class Prompter;
class StyledButton;

// The stop-all command of a main window: "Ferma tutto" in the "Controlli" menu (Ctrl+Alt+.) and
// the first button of the list toolbar, both disabled while no app is active and both running
// StopAll with the window's questions. Lives as long as the window.
class StopAllCommands : public QObject
{
    Q_OBJECT

public:
    StopAllCommands(MainWindow& window, ProcessManager* manager,
                    std::shared_ptr<Prompter> prompter);

    [[nodiscard]] QAction* menuAction() const { return m_menuAction; }
    [[nodiscard]] StyledButton* toolBarButton() const { return m_button; }

private:
    void refresh(int activeCount);
    void trigger();

    QPointer<ProcessManager> m_manager;
    std::shared_ptr<Prompter> m_prompter;
    QAction* m_menuAction;
    StyledButton* m_button;
};
