#include "app/MainWindows.h"

MainWindows::MainWindows(const UIContext& context, MainWindow::Parts parts, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_parts(std::move(parts))
{}

MainWindows::~MainWindows()
{
    for (const QPointer<MainWindow>& window : std::as_const(m_windows))
        delete window.data();
}

MainWindow* MainWindows::open()
{
    auto* window = new MainWindow(m_context, m_parts);
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    connect(window, &MainWindow::settingsRequested, this, &MainWindows::settingsRequested);
    connect(window, &MainWindow::quitRequested, this, &MainWindows::quitRequested);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool MainWindows::raiseMainWindow()
{
    for (const QPointer<MainWindow>& window : std::as_const(m_windows)) {
        if (!window)
            continue;
        if (window->isMinimized())
            window->showNormal();
        else
            window->show();
        window->raise();
        window->activateWindow();
        return true;
    }
    return false;
}

MainWindow* MainWindows::visibleWindow() const
{
    for (const QPointer<MainWindow>& window : m_windows) {
        if (window && window->isVisible())
            return window;
    }
    return nullptr;
}

QList<MainWindow*> MainWindows::windows() const
{
    QList<MainWindow*> result;
    for (const QPointer<MainWindow>& window : m_windows) {
        if (window)
            result.append(window);
    }
    return result;
}
