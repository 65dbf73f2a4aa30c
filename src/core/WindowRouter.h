#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class MainWindowHost;

// Brings the main window forward with an app selected, for notification clicks, the tray panel
// and a second launch of the program. The window that looks next takes the pending selection.
// Main thread only.
class WindowRouter : public QObject
{
    Q_OBJECT

public:
    explicit WindowRouter(QObject* parent = nullptr);

    [[nodiscard]] const std::optional<QString>& pendingSelection() const
    {
        return m_pendingSelection;
    }
    void setPendingSelection(std::optional<QString> appID);
    // The pending selection, which is cleared.
    [[nodiscard]] std::optional<QString> takePendingSelection();

    // Installed by the main window when it is shown: opens a new main window.
    void setOpenMainWindow(std::function<void()> action) { m_openMainWindow = std::move(action); }
    [[nodiscard]] bool hasOpenMainWindow() const { return static_cast<bool>(m_openMainWindow); }

    // The windows of the running application; none without windows. Not owned: the host
    // removes itself (nullptr) before it goes away.
    void setHost(MainWindowHost* host) { m_host = host; }

    // Selects the app (when given) in the main window: an open main window is brought forward,
    // otherwise a new one is opened when an opener is installed.
    void show(const std::optional<QString>& appID);

Q_SIGNALS:
    void pendingSelectionChanged();

private:
    std::optional<QString> m_pendingSelection;
    std::function<void()> m_openMainWindow;
    MainWindowHost* m_host = nullptr;
};
