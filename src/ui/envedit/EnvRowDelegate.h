#pragma once

#include "ui/envedit/EnvRowLayout.h"
#include "ui/envedit/EnvRowPainter.h"

#include <QPointer>
#include <QStyledItemDelegate>

class EnvTableModel;
class RowButtons;

// Draws the rows of an EnvTableModel (see EnvRowPainter), sizes them by kind, and opens a field
// over a value when the view asks to edit a row: a value field bound to the session, each change
// set at once, or a read-only field over a comment so that its text can be selected.
class EnvRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit EnvRowDelegate(const EnvTableModel& model, QObject* parent = nullptr);

    [[nodiscard]] const EnvRowMetrics& metrics() const { return m_metrics; }
    // Takes the application's fonts again (after a change of font or appearance).
    void refreshMetrics();

    [[nodiscard]] int rowHeight(int row) const;
    [[nodiscard]] EnvRowLayout layout(const QRect& rowRect, int row) const;

    // Where the pointer is and what it holds down, for the buttons' hovered and pressed looks.
    void setRowButtons(const RowButtons* buttons);

    // The tooltip of a part of a row; empty for none.
    [[nodiscard]] QString toolTip(int row, EnvRowPart part) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;

    [[nodiscard]] QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    const EnvTableModel& m_model;
    EnvRowMetrics m_metrics;
    QPointer<const RowButtons> m_buttons;
};
