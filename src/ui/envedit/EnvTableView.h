#pragma once

#include "ui/envedit/EnvRowLayout.h"

#include <QListView>

class EnvRowDelegate;
class EnvTableModel;
class RowButtons;

// The rows of the .env table: a list over EnvTableModel whose rows are drawn by EnvRowDelegate,
// never a widget per row, so a file of a hundred thousand lines opens and scrolls like a short
// one. A click on a row's button acts at once; a click on a value opens its field; the keyboard
// moves between rows, Return or F2 edits, Delete marks a variable for deletion (or restores it,
// or drops a new one). As tall as its rows up to a limit, then it scrolls.
class EnvTableView : public QListView
{
    Q_OBJECT

public:
    static constexpr int maximumVisibleHeight = 440;

    explicit EnvTableView(EnvTableModel& model, QWidget* parent = nullptr);

    [[nodiscard]] EnvRowDelegate& rowDelegate() const { return *m_delegate; }
    [[nodiscard]] EnvTableModel& tableModel() const { return m_model; }

    // Where a part of a row is, in the viewport's coordinates; empty when the row has none.
    [[nodiscard]] QRect partRect(int row, EnvRowPart part) const;
    // Does what a click on the part does.
    void activate(int row, EnvRowPart part);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    // "Apri nell'editor" of a multiline value.
    void openInEditorRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Hit
    {
        QModelIndex index;
        EnvRowPart part = EnvRowPart::none;
    };

    [[nodiscard]] Hit hitAt(const QPoint& point) const;
    void hover(const Hit& hit);
    // Opens the row's field and puts the cursor where the click was.
    void editAt(int row, const QPoint& point);
    void contentChanged();

    EnvTableModel& m_model;
    EnvRowDelegate* m_delegate;
    RowButtons* m_buttons;
};
