#include "core/WindowRouter.h"

#include "core/MainWindowHost.h"

#include <utility>

WindowRouter::WindowRouter(QObject* parent)
    : QObject(parent)
{}

void WindowRouter::setPendingSelection(std::optional<QString> appID)
{
    if (m_pendingSelection == appID)
        return;
    m_pendingSelection = std::move(appID);
    Q_EMIT pendingSelectionChanged();
}

std::optional<QString> WindowRouter::takePendingSelection()
{
    std::optional<QString> taken = m_pendingSelection;
    setPendingSelection(std::nullopt);
    return taken;
}

void WindowRouter::show(const std::optional<QString>& appID)
{
    if (appID)
        setPendingSelection(appID);
    if (m_host && m_host->raiseMainWindow())
        return;
    if (m_openMainWindow)
        m_openMainWindow();
}
