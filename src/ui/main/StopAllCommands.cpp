/*
 * Puts the stop-all command into a main window as a "Controlli" menu action with a shortcut and as
 * a toolbar button, both running trigger. refresh keeps their label, tooltip and enabled state in
 * step with the manager's activeCountChanged. trigger starts StopAll::run with the shared prompter
 * and the window as the question's parent.
 */
#include "ui/main/StopAllCommands.h"

#include "core/ProcessManager.h"
#include "ui/components/StyledButton.h"
#include "ui/main/MainWindow.h"
#include "ui/main/StopAll.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

#include <utility>

StopAllCommands::StopAllCommands(MainWindow& window, ProcessManager* manager,
                                 std::shared_ptr<Prompter> prompter)
    : QObject(&window)
    , m_manager(manager)
    , m_prompter(std::move(prompter))
    , m_menuAction(new QAction(&window))
    , m_button(new StyledButton(ButtonStyle::toolbarTintedIcon(PaletteRole::stop)))
{
    m_menuAction->setObjectName(QStringLiteral("stopAllAction"));
    m_menuAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Period));
    // The application context makes Ctrl+Alt+. work while any window of the application is active,
    // not only this one.
    m_menuAction->setShortcutContext(Qt::ApplicationShortcut);
    window.controlsMenu()->addAction(m_menuAction);
    connect(m_menuAction, &QAction::triggered, this, &StopAllCommands::trigger);

    m_button->setObjectName(QStringLiteral("stopAllButton"));
    m_button->setSymbol(Symbol::stopCircle);
    // Inserted ahead of the add-app action, so it comes before it in the toolbar.
    window.toolBar()->insertWidget(window.addAppAction(), m_button);
    connect(m_button, &StyledButton::clicked, this, &StopAllCommands::trigger);

    if (manager)
        connect(manager, &ProcessManager::activeCountChanged, this, &StopAllCommands::refresh);
    // With no manager, the count is taken as zero and both controls start disabled.
    refresh(manager ? manager->activeCount() : 0);
}

void StopAllCommands::refresh(int activeCount)
{
    const QString title = StopAll::title(activeCount);
    m_menuAction->setText(title);
    m_menuAction->setEnabled(activeCount > 0);
    m_button->setAccessibleName(title);
    m_button->setToolTip(StopAll::toolTip(activeCount));
    m_button->setEnabled(activeCount > 0);
}

void StopAllCommands::trigger()
{
    // The task is dropped on purpose; the prompter is shared into the coroutine, so it outlives
    // the question.
    static_cast<void>(StopAll::run(m_manager, m_prompter, parent()));
}
