#pragma once

#include <QObject>
#include <QPointer>

class MainWindow;
class ProcessManager;
class QAction;
class QuestionAsker;
class StyledButton;

// The stop-all command of a main window: "Ferma tutto" in the "Controlli" menu (Ctrl+Alt+.) and
// the first button of the list toolbar, both disabled while no app is active and both running
// StopAll with the window's questions. Lives as long as the window.
class StopAllCommands : public QObject
{
    Q_OBJECT

public:
    StopAllCommands(MainWindow& window, ProcessManager* manager, QuestionAsker& asker);

    [[nodiscard]] QAction* menuAction() const { return m_menuAction; }
    [[nodiscard]] StyledButton* toolBarButton() const { return m_button; }

private:
    void refresh(int activeCount);
    void trigger();

    QPointer<ProcessManager> m_manager;
    QuestionAsker& m_asker;
    QAction* m_menuAction;
    StyledButton* m_button;
};
