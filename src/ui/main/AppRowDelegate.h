#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class BrowserCatalog;
class PortWarningRows;
class RowButtons;

// Paints one app of the list: monogram, name and folder, the compact open button when the app
// has an address, the run toggle and the status dot, over the selected-row mark instead of the
// desktop's highlight. The buttons are painted, not widgets, so that hundreds of rows stay cheap;
// the list view turns clicks on them into actions.
class AppRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The parts of a row that react to the pointer.
    enum class Part
    {
        none,
        openMain,
        openMenu,
        toggle,
        statusDot
    };

    // Where the parts of a row go.
    struct Layout
    {
        QRect background;
        QRect monogram;
        QRect name;
        QRect folder;
        QRect open;
        QRect toggle;
        QRect statusDot;
    };

    static constexpr int monogramSize = 30;
    static constexpr int statusDotSize = 7;
    static constexpr int verticalPadding = 4;
    // From the row's edges to its content: the selected-row inset plus the content's own margin.
    static constexpr int contentInset = 18;

    explicit AppRowDelegate(BrowserCatalog* catalog, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    [[nodiscard]] static Layout layout(const QRect& row, const QModelIndex& index);
    [[nodiscard]] static Part partAt(const QRect& row, const QModelIndex& index, const QPoint& pos);
    // Whether the part does something now (a disabled button does not).
    [[nodiscard]] static bool isActive(const QModelIndex& index, Part part);

    // The port warnings drawn after the names (none: no warnings).
    void setPortWarnings(PortWarningRows* warnings);
    // Where a row's port warning is drawn; empty when it has none.
    [[nodiscard]] QRect portWarningRect(const QRect& row, const QModelIndex& index) const;

    // Where the pointer is and what it holds down, for the buttons' hovered and pressed looks.
    void setRowButtons(const RowButtons* buttons);

private:
    QPointer<BrowserCatalog> m_catalog;
    QPointer<PortWarningRows> m_portWarnings;
    QPointer<const RowButtons> m_buttons;
};
