#pragma once

#include "core/AppEntry.h"
#include "core/AppProcess.h"
#include "env/URLResolution.h"
#include "ui/UIContext.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AddressCard;
class Card;
class CardGrid;
class DetailActions;
class DetailCard;
class DetailHeader;
class FlowChips;
class FolderCard;
class LogPanel;
class OpenInBrowserButton;
class QLabel;
class QScrollArea;
class QStackedWidget;
class RestartHint;
class SegmentedPicker;

// The selected app in the main window's right column: header, action bar, the cards with its
// command, folder, address and .env files, the restart hint, the bottom panel with its log (or
// its .env editor) and its notes, in a scrolling column over the backdrop. Its state (the bottom
// tab, the restart hint) belongs to this app: the window makes a new detail when another app is
// selected. It follows the app's entry in the registry, its status and its address (AppAddresses)
// by itself.
class AppDetailView : public QWidget
{
    Q_OBJECT

public:
    enum class BottomTab
    {
        log,
        environment
    };

    static constexpr int sectionSpacing = 20;
    static constexpr int padding = 28;
    static constexpr int maximumWidth = 900;

    AppDetailView(const UIContext& context, const AppEntry& entry, QWidget* parent = nullptr);
    ~AppDetailView() override;

    [[nodiscard]] const AppEntry& entry() const { return m_entry; }
    [[nodiscard]] AppProcess& process() const { return *m_process; }

    // Where the "Ambiente" tab's .env editor goes; until one is placed the tab is not offered.
    // The editor reports each successful save by calling envFileSaved().
    void setEnvironmentEditor(QWidget* editor);
    [[nodiscard]] QWidget* environmentEditor() const { return m_environmentEditor; }

    // A .env file of the app was saved: a running app is asked to restart.
    void envFileSaved();
    [[nodiscard]] bool needsRestart() const { return m_needsRestart; }

    [[nodiscard]] BottomTab bottomTab() const { return m_bottomTab; }
    void setBottomTab(BottomTab tab);

    // The app's address as last worked out; none without a template or before the first result.
    [[nodiscard]] std::optional<URLResolution> resolution() const;

    [[nodiscard]] LogPanel& logPanel() const { return *m_logPanel; }
    [[nodiscard]] DetailActions& actions() const { return *m_actions; }

Q_SIGNALS:
    void editRequested(const AppEntry& entry);
    void deleteRequested(const AppEntry& entry);
    // The address could not be opened; the text is the error alert's.
    void openFailed(const QString& message);

private:
    void buildCards();
    void applyEntry();
    void applyStatus();
    void setNeedsRestart(bool needs);
    void refreshRestartHint();
    void refreshOpenButton();
    void openAddress();
    void followStore();
    void showAddress();

    UIContext m_context;
    AppEntry m_entry;
    QPointer<AppProcess> m_process;
    QScrollArea* m_scroll;
    DetailHeader* m_header;
    DetailActions* m_actions;
    CardGrid* m_grid;
    QLabel* m_command;
    FolderCard* m_folderCard;
    AddressCard* m_addressCard;
    FlowChips* m_envFiles;
    QLabel* m_envAutomatic;
    RestartHint* m_restartHint;
    SegmentedPicker* m_picker;
    QStackedWidget* m_bottom;
    LogPanel* m_logPanel;
    Card* m_environmentCard;
    QWidget* m_environmentEditor = nullptr;
    DetailCard* m_notesCard;
    QLabel* m_notes;
    OpenInBrowserButton* m_openButton = nullptr;

    BottomTab m_bottomTab = BottomTab::log;
    bool m_needsRestart = false;
};
