#pragma once

#include "core/AppProcess.h"
#include "ui/style/ButtonStyle.h"
#include "ui/style/Symbol.h"

#include <QWidget>

class OpenInBrowserButton;
class ProgressSpinner;
class QAction;
class QHBoxLayout;
class StyledButton;

// The detail pane's action bar: start, stop, restart, open, edit and delete. Each button has a
// QAction behind it; start, stop, restart and open carry the pane's keyboard shortcuts (Ctrl+R,
// Ctrl+., Ctrl+Shift+R, Ctrl+O), which work while the window is active and the pane is shown.
// The bar only reports what was asked for.
class DetailActions : public QWidget
{
    Q_OBJECT

public:
    explicit DetailActions(QWidget* parent = nullptr);

    // Enables the actions for the status: start unless running or stopping; stop and restart
    // only while running; a spinner while stopping.
    void setStatus(AppProcess::Status status);
    // The open button, shown when the app has an address; the open action follows its state.
    void setOpenButton(OpenInBrowserButton* button);
    // Whether the address can be opened (the resolution has a URL).
    void setCanOpen(bool canOpen);

    [[nodiscard]] QAction& startAction() const { return *m_start; }
    [[nodiscard]] QAction& stopAction() const { return *m_stop; }
    [[nodiscard]] QAction& restartAction() const { return *m_restart; }
    [[nodiscard]] QAction& openAction() const { return *m_open; }
    [[nodiscard]] QAction& editAction() const { return *m_edit; }
    [[nodiscard]] QAction& deleteAction() const { return *m_delete; }

private:
    QAction* makeAction(const QString& text, const QString& objectName, const QKeySequence& keys);
    StyledButton* makeButton(QAction* action, const ButtonStyle& style, Symbol symbol,
                             const QString& objectName);

    QHBoxLayout* m_layout;
    QAction* m_start;
    QAction* m_stop;
    QAction* m_restart;
    QAction* m_open;
    QAction* m_edit;
    QAction* m_delete;
    ProgressSpinner* m_spinner;
    OpenInBrowserButton* m_openButton = nullptr;
};
