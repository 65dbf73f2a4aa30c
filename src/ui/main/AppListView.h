#pragma once

#include "core/AppEntry.h"
#include "ui/UIContext.h"
#include "ui/main/AppRowDelegate.h"

#include <QWidget>

#include <optional>

class AppFilterModel;
class AppListModel;
class AppRowsView;
class EmptyStatePanel;
class PortWarningRows;
class QLabel;
class QLineEdit;
class QStackedWidget;

// The sidebar of the main window: the filter field, the "Applicativi" header with the number of
// apps, and the list of apps, or a panel when there is nothing to list. It shows the window's
// selection and asks the window to change it; the window decides (see SelectionGuard).
class AppListView : public QWidget
{
    Q_OBJECT

public:
    AppListView(const UIContext& context, QWidget* parent = nullptr);

    // Shows this app as the selected one (none: no row selected).
    void setSelectedID(const std::optional<QString>& appID);
    [[nodiscard]] std::optional<QString> selectedID() const { return m_selected; }

    // Whether the app form can be opened (adding from the empty panel, editing from the menu).
    void setFormAvailable(bool available);

    [[nodiscard]] AppListModel* model() const { return m_model; }
    [[nodiscard]] AppFilterModel* filterModel() const { return m_filter; }
    [[nodiscard]] AppRowsView* rowsView() const { return m_rows; }
    [[nodiscard]] QLineEdit* filterField() const { return m_filterField; }
    // The rows' port warnings; none without the shared port watch.
    [[nodiscard]] PortWarningRows* portWarnings() const { return m_portWarnings; }

Q_SIGNALS:
    // The user chose another row (or none).
    void selectionRequested(const std::optional<QString>& appID);
    void addRequested();
    void editRequested(const AppEntry& entry);
    void deleteRequested(const AppEntry& entry);
    void errorOccurred(const QString& message);

private:
    void watchPorts();
    void feedPortWarnings();
    void updateCount();
    void updatePage();
    void requestCurrentRow();
    void rowPartClicked(const QModelIndex& index, AppRowDelegate::Part part, const QRect& partRect);
    void toggle(const QModelIndex& index);
    void showContextMenu(const QModelIndex& index, const QPoint& globalPos);
    void showOpenMenu(const QModelIndex& index, const QRect& buttonRect);
    void reorder(const QStringList& appIDs, int row);
    [[nodiscard]] AppEntry entryAt(const QModelIndex& index) const;

    UIContext m_context;
    AppListModel* m_model;
    AppFilterModel* m_filter;
    QLineEdit* m_filterField;
    QLabel* m_count;
    QStackedWidget* m_pages;
    AppRowsView* m_rows;
    EmptyStatePanel* m_emptyPanel;
    EmptyStatePanel* m_noResultsPanel;
    PortWarningRows* m_portWarnings = nullptr;
    std::optional<QString> m_selected;
    bool m_formAvailable = true;
};
