#pragma once

#include <QWidget>

class QGridLayout;

// Cards in as many columns of at least minimumColumnWidth as the width holds, filled row by row.
class CardGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumColumnWidth = 280;
    static constexpr int spacing = 16;

    explicit CardGrid(QWidget* parent = nullptr);

    void addCard(QWidget* card);
    [[nodiscard]] int columns() const { return m_columns; }
    [[nodiscard]] static int columnsFor(int width, int cardCount);

    // Narrow enough for one column, so the grid can give up columns when it gets narrower.
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int columns);

    QGridLayout* m_layout;
    QList<QWidget*> m_cards;
    int m_columns = 0;
};
