#pragma once

#include "ui/UIContext.h"
#include "ui/main/MainWindowRequests.h"

#include <QMainWindow>

#include <memory>
#include <optional>

class AppDeletion;
class AppListView;
class EmptyStatePanel;
class QMenu;
class QStackedWidget;
class QToolBar;
class QVBoxLayout;
class Prompter;
class SelectionGuard;

// The main window, "Orvane Deploy": the app list in the sidebar, the selected app's detail pane
// beside it (or a panel when nothing is selected), room for banners above both, the toolbar, and
// the menus "Orvane Deploy" and "Controlli". It loads the registry the first time it is shown and
// takes the window router's pending selections. Closing it only closes it.
class MainWindow : public QMainWindow, public MainWindowRequests
{
    Q_OBJECT

public:
    // The identifier that the window router's windows of this kind start with.
    static constexpr auto identifier = "main";

    struct Parts
    {
        // The detail pane; none: the panel for no selection stays.
        DetailPaneFactory detailPane;
        // The app form; none: adding and editing are unavailable.
        AppFormOpener form;
        // Where questions go (each about this window); none: message boxes of its own.
        std::shared_ptr<Prompter> prompter;
    };

    MainWindow(const UIContext& context, Parts parts, QWidget* parent = nullptr);
    ~MainWindow() override;

    // A change of selection from outside the list (the router, the tray): asks about unsaved .env
    // edits first.
    void selectApp(const std::optional<QString>& appID);
    [[nodiscard]] SelectionGuard& selectionGuard() const { return *m_guard; }

    void editApp(const QString& appID) override;
    void deleteApp(const QString& appID) override;
    void appSaved(const AppEntry& entry) override;
    void showError(const QString& message) override;
    [[nodiscard]] Prompter& prompter() const override;

    // Where the window's other parts go: banners above the columns, the commands of "Controlli",
    // the toolbar (whose first items come before "Aggiungi applicativo").
    void addBanner(QWidget* banner);
    [[nodiscard]] QMenu* controlsMenu() const { return m_controlsMenu; }
    [[nodiscard]] QToolBar* toolBar() const { return m_toolBar; }
    [[nodiscard]] QAction* addAppAction() const { return m_addAction; }
    [[nodiscard]] AppListView* listView() const { return m_list; }

Q_SIGNALS:
    // "Impostazioni…" (Ctrl+,).
    void settingsRequested();
    // "Esci da Orvane Deploy" (Ctrl+Q).
    void quitRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    [[nodiscard]] QWidget* buildEmptySelection();
    void showDetail();
    void takeRouterSelection();
    void openForm(const std::optional<AppEntry>& editing);
    [[nodiscard]] std::optional<AppEntry> findApp(const QString& appID) const;

    UIContext m_context;
    Parts m_parts;
    std::shared_ptr<Prompter> m_prompter;
    SelectionGuard* m_guard;
    AppDeletion* m_deletion;
    AppListView* m_list;
    QVBoxLayout* m_banners;
    QStackedWidget* m_detailStack;
    QWidget* m_emptySelection;
    QWidget* m_detail = nullptr;
    std::optional<QString> m_detailAppID;
    QMenu* m_controlsMenu = nullptr;
    QToolBar* m_toolBar = nullptr;
    QAction* m_addAction = nullptr;
    bool m_shownOnce = false;
};
