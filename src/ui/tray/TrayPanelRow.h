#pragma once

#include "core/AppEntry.h"
#include "env/URLResolution.h"
#include "ui/UIContext.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppProcess;
class OpenInBrowserButton;
class QPushButton;
class RunToggleButton;
class StatusDot;

// One app in the tray panel: its status dot, its name (a click shows it in the main window), the
// compact open button while it has an address, and its run toggle. A screen reader finds them as
// one group named after the app.
class TrayPanelRow : public QWidget
{
    Q_OBJECT

public:
    TrayPanelRow(const UIContext& context, AppEntry entry, QWidget* parent = nullptr);

    [[nodiscard]] const AppEntry& entry() const { return m_entry; }
    // The app's address as last worked out (AppAddresses).
    [[nodiscard]] std::optional<URLResolution> resolution() const;
    // The row's controls, in the order Tab visits them.
    [[nodiscard]] QList<QWidget*> controls() const;

Q_SIGNALS:
    // The name was clicked: the main window shows the app.
    void shownInMainWindow();

private:
    void restyleName();
    void refresh();

    UIContext m_context;
    AppEntry m_entry;
    QPointer<AppProcess> m_process;
    StatusDot* m_dot;
    QPushButton* m_name;
    OpenInBrowserButton* m_open;
    RunToggleButton* m_toggle;
};
