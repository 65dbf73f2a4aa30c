#pragma once

#include "ui/UIContext.h"

#include <QList>
#include <QScrollArea>

class QVBoxLayout;
class TrayPanelRow;

// The apps of the tray's panel: a row each, in registry order, kept current as apps come and go.
// It scrolls once the rows are taller than the panel may be, so that the panel's header and
// footer stay in reach on any screen; the rows' own controls, not the list, take the focus.
class TrayPanelRows : public QScrollArea
{
    Q_OBJECT

public:
    explicit TrayPanelRows(const UIContext& context, QWidget* parent = nullptr);

    [[nodiscard]] const QList<TrayPanelRow*>& rows() const { return m_rows; }
    // The height that shows every row without scrolling.
    [[nodiscard]] int contentHeight() const;
    // The height of the first row; 0 without rows.
    [[nodiscard]] int rowHeight() const;

Q_SIGNALS:
    // The rows were made afresh.
    void rowsChanged();
    // The rows' height changed (an open button came or went).
    void contentHeightChanged();
    // A row's name was clicked: the main window shows that app.
    void shownInMainWindow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    UIContext m_context;
    QWidget* m_holder;
    QVBoxLayout* m_column;
    QList<TrayPanelRow*> m_rows;
    int m_contentHeight = 0;
};
