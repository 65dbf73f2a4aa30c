/*
 * Maps an app's process status to how the toggle looks and to what a click does, then keeps one
 * button in step with one process. look() is the single table: style(), accessibleLabel() and
 * refresh() all read from it, so a status shows alike wherever it is drawn. setEntry() binds the
 * button to the manager's process for the entry and refreshes on its statusChanged. The click
 * handler reads the live status at click time, not a cached one.
 */
#include "ui/components/RunToggleButton.h"

#include "core/PortGuard.h"
#include "core/ProcessManager.h"
#include "ui/components/UserStartAction.h"

RunToggleButton::Look RunToggleButton::look(AppProcess::Status status)
{
    // Stopped and failed leave the switch and share the start look returned below.
    switch (status.kind) {
    case AppProcess::Status::Kind::running:
        return {Symbol::stop, false, QStringLiteral("Arresta"), PaletteRole::stop, true};
    case AppProcess::Status::Kind::stopping:
        // While stopping there is no symbol, so the spinner takes its place, and the button is
        // disabled so a second stop cannot be sent.
        return {std::nullopt, true, QStringLiteral("In arresto"), PaletteRole::go, false};
    case AppProcess::Status::Kind::stopped:
    case AppProcess::Status::Kind::failed:
        break;
    }
    return {Symbol::play, false, QStringLiteral("Avvia"), PaletteRole::go, true};
}

ButtonStyle RunToggleButton::style(AppProcess::Status status)
{
    return ButtonStyle::glassIcon(look(status).glyph, tileSize);
}

QString RunToggleButton::accessibleLabel(AppProcess::Status status, const QString& appName)
{
    // For example, running with appName "web" gives "Arresta web".
    return look(status).toolTip + QLatin1Char(' ') + appName;
}

void RunToggleButton::toggle(const AppEntry& entry, AppProcess::Status status,
                             ProcessManager& manager, PortGuard* guard, QObject* window)
{
    switch (status.kind) {
    case AppProcess::Status::Kind::running:
        manager.stop(entry.id);
        return;
    case AppProcess::Status::Kind::stopping:
        return;
    case AppProcess::Status::Kind::stopped:
    case AppProcess::Status::Kind::failed:
        // Without a guard the start is skipped; the start's result is dropped.
        if (guard)
            static_cast<void>(UserStartAction::start(*guard, entry, window));
        return;
    }
}

// The base starts in the stopped style so the tile has its size before refresh() applies the real
// state.
RunToggleButton::RunToggleButton(ProcessManager* manager, PortGuard* guard, QWidget* parent)
    : StyledButton(style(AppProcess::Status::stopped()), parent)
    , m_manager(manager)
    , m_guard(guard)
{
    setObjectName(QStringLiteral("runToggle"));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Both are QPointers, so once the manager or process is deleted a click does nothing.
        if (m_manager && m_process)
            toggle(m_entry, m_process->status(), *m_manager, m_guard, window());
    });
    refresh();
}

void RunToggleButton::setEntry(const AppEntry& entry)
{
    // Returns early only while the same entry is bound to a live process; if that process is gone,
    // a repeat call looks it up again.
    if (m_entry == entry && m_process)
        return;
    m_entry = entry;
    // Drops every connection from the old process to this button, so the previous entry's status
    // no longer repaints it.
    if (m_process)
        disconnect(m_process, nullptr, this, nullptr);
    m_process = m_manager ? m_manager->process(entry.id) : nullptr;
    if (m_process)
        connect(m_process, &AppProcess::statusChanged, this, &RunToggleButton::refresh);
    refresh();
}

void RunToggleButton::refresh()
{
    const AppProcess::Status status = m_process ? m_process->status() : AppProcess::Status{};
    const Look current = look(status);
    setButtonStyle(style(status));
    setSymbol(current.symbol);
    setBusy(current.busy);
    // With no process bound the button stays disabled, whatever the look says.
    setEnabled(current.enabled && m_process);
    setToolTip(current.toolTip);
    setAccessibleName(accessibleLabel(status, m_entry.name));
}
