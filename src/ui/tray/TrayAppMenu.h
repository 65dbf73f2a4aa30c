#pragma once

#include "core/AppEntry.h"
#include "env/URLResolution.h"
#include "ui/UIContext.h"

#include <QMenu>
#include <QPointer>

#include <optional>

class AppProcess;
class QAction;

// One app in the tray icon's context menu, which is all that trays reporting no clicks offer:
// start or stop as its status allows (the user's start, port question and all, as the panel's
// toggle does), open its address while it has one, show it in the main window. Titled with the
// app's name beside the colour of its status, and kept current as the status changes.
class TrayAppMenu : public QMenu
{
    Q_OBJECT

public:
    TrayAppMenu(const UIContext& context, AppEntry entry, QWidget* parent = nullptr);

    [[nodiscard]] const AppEntry& entry() const { return m_entry; }

private:
    [[nodiscard]] std::optional<URLResolution> address() const;
    void toggle();
    void openAddress();
    void refresh();

    UIContext m_context;
    AppEntry m_entry;
    QPointer<AppProcess> m_process;
    QAction* m_toggle;
    QAction* m_open;
    QAction* m_show;
};
