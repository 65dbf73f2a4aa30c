#pragma once

#include "core/Prompter.h"
#include "ui/UIContext.h"

#include <QList>
#include <QMenu>

#include <memory>

class QAction;
class TrayAppMenu;

// The tray icon's context menu, which offers what the panel does for trays that report no clicks:
// a submenu per app, in registry order, kept current as apps come, go and change status; then
// "Apri Orvane Deploy", "Ferma tutto" and "Esci da Orvane Deploy".
class TrayMenu : public QMenu
{
    Q_OBJECT

public:
    TrayMenu(const UIContext& context, std::shared_ptr<Prompter> prompter,
             QWidget* parent = nullptr);

    [[nodiscard]] const QList<TrayAppMenu*>& appMenus() const { return m_apps; }

Q_SIGNALS:
    // "Esci da Orvane Deploy".
    void quitRequested();

private:
    void rebuildApps();
    void refreshStopAll(int activeCount);

    UIContext m_context;
    std::shared_ptr<Prompter> m_prompter;
    QList<TrayAppMenu*> m_apps;
    QAction* m_appsEnd;
    QAction* m_stopAll;
};
