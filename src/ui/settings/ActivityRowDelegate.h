#pragma once

#include "agents/MCPActivityLog.h"

#include <QStyledItemDelegate>

class QAbstractItemView;

// Draws one recorded agent call as three lines 6 apart: a dot and the text of its outcome in the
// outcome's colour, with the tool and the app; the client and the date; the message, when there
// is one, wrapped. Entries stand 6 apart.
class ActivityRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int lineSpacing = 6;
    static constexpr int entrySpacing = 6;
    static constexpr int dotSize = 6;

    // The view gives the width that messages wrap in.
    explicit ActivityRowDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;

private:
    [[nodiscard]] int textWidth(const QStyleOptionViewItem& option) const;

    QAbstractItemView* m_view;
};
