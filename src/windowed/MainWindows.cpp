/*
 * Keeps the program's main windows as guarded pointers, so windows that delete themselves on close
 * leave null entries. Each opened window passes on its settings and quit requests. When a window
 * is destroyed, windowGone checks for survivors and emits allClosed if there are none.
 */
#include "windowed/MainWindows.h"

#include <algorithm>

MainWindows::MainWindows(const UIContext& context, MainWindow::Parts parts, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_parts(std::move(parts))
{}

MainWindows::~MainWindows()
{
    // Disconnecting first means deleting windows at shutdown does not reach windowGone and emit
    // allClosed. Deleting a cleared guard deletes null, which does nothing.
    for (const QPointer<MainWindow>& window : std::as_const(m_windows)) {
        // Taken down with the program, not closed by the user.
        if (window)
            disconnect(window, &QObject::destroyed, this, nullptr);
        delete window.data();
    }
}

MainWindow* MainWindows::open()
{
    auto* window = new MainWindow(m_context, m_parts);
    // Dead guards are dropped here, so the list does not grow with every window ever opened.
    m_windows.removeAll(nullptr);
    m_windows.append(window);
    connect(window, &MainWindow::settingsRequested, this, &MainWindows::settingsRequested);
    connect(window, &MainWindow::quitRequested, this, &MainWindows::quitRequested);
    // A closed window deletes itself.
    connect(window, &QObject::destroyed, this, &MainWindows::windowGone);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void MainWindows::windowGone(const QObject* window)
{
    const bool othersOpen = std::any_of(
        m_windows.cbegin(), m_windows.cend(), [window](const QPointer<MainWindow>& open) {
            // The dying window is excluded by address, whether or not its guard has already been
            // cleared.
            return open && static_cast<const QObject*>(open.data()) != window;
        });
    if (!othersOpen)
        Q_EMIT allClosed();
}

bool MainWindows::raiseMainWindow()
{
    // The first live window is used, even a hidden one. A minimized window is restored. The result
    // is false only when no window is alive.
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
