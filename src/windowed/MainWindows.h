#pragma once

#include "core/MainWindowHost.h"
#include "ui/UIContext.h"
#include "ui/main/MainWindow.h"

#include <QList>
#include <QObject>
#include <QPointer>

// The main windows of the running program: opens a new one on request (a closed window is gone
// with its state), brings the first open one forward for the window router.
class MainWindows : public QObject, public MainWindowHost
{
    Q_OBJECT

public:
    MainWindows(const UIContext& context, MainWindow::Parts parts, QObject* parent = nullptr);
    ~MainWindows() override;

    // A new main window, shown and active.
    MainWindow* open();
    [[nodiscard]] bool raiseMainWindow() override;
    // The first open main window that is visible; none when all are closed or hidden.
    [[nodiscard]] MainWindow* visibleWindow() const;
    [[nodiscard]] QList<MainWindow*> windows() const;

Q_SIGNALS:
    // A window's "Impostazioni…".
    void settingsRequested();
    // A window's "Esci da Orvane Deploy".
    void quitRequested();
    // The user closed the last main window that was open; the program goes on without one.
    void allClosed();

private:
    void windowGone(const QObject* window);

    UIContext m_context;
    MainWindow::Parts m_parts;
    QList<QPointer<MainWindow>> m_windows;
};
