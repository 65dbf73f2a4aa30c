#pragma once

#include "ui/main/AppRowDelegate.h"

#include <QListView>

class QTimer;
class RowButtons;

// The list of app rows: one selected row at most, rows dragged to a new place, the painted
// buttons of each row clickable, and the keyboard reaching every action (Space starts or stops
// the current app, Delete deletes it, the menu key opens its context menu).
class AppRowsView : public QListView
{
    Q_OBJECT

public:
    explicit AppRowsView(AppRowDelegate* delegate, QWidget* parent = nullptr);

    // Keeps a spinner turning while some row shows one.
    void setAnimating(bool animating);

Q_SIGNALS:
    // A painted button of the row was clicked.
    void partClicked(const QModelIndex& index, AppRowDelegate::Part part, const QRect& partRect);
    void toggleRequested(const QModelIndex& index);
    void deleteRequested(const QModelIndex& index);
    void contextMenuRequested(const QModelIndex& index, const QPoint& globalPos);
    // Rows were dropped before the row `row` of this view's model (its row count: at the end).
    void reorderRequested(const QStringList& appIDs, int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Hit
    {
        QModelIndex index;
        AppRowDelegate::Part part = AppRowDelegate::Part::none;
    };
    [[nodiscard]] Hit hitAt(const QPoint& pos) const;
    void buttonClicked(const QModelIndex& index, AppRowDelegate::Part part);

    AppRowDelegate* m_delegate;
    RowButtons* m_buttons;
    QTimer* m_animation;
};
