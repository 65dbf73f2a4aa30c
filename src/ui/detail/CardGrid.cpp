/*
 * Lays cards out in a grid whose column count follows the widget's width. addCard appends a card
 * and re-lays out the grid; resizeEvent works out the fitting count with columnsFor and re-lays
 * out only when that count changes.
 */
#include "ui/detail/CardGrid.h"

#include <QGridLayout>
#include <QResizeEvent>

#include <algorithm>

CardGrid::CardGrid(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QGridLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
}

QSize CardGrid::minimumSizeHint() const
{
    // The minimum width is that of a single column, whatever the current count.
    return {minimumColumnWidth, m_layout->minimumSize().height()};
}

void CardGrid::addCard(QWidget* card)
{
    m_cards.append(card);
    // Before the first resize m_columns is 0, so cards added then go into a single column.
    arrange(std::max(1, m_columns));
}

int CardGrid::columnsFor(int width, int cardCount)
{
    // Each column takes its minimum width plus one spacing, except the last: 600 px gives 616 /
    // 296 = 2 columns, 880 px gives 3, and the result never exceeds the card count.
    const int fitting = (width + spacing) / (minimumColumnWidth + spacing);
    return std::clamp(fitting, 1, std::max(1, cardCount));
}

void CardGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int wanted = columnsFor(event->size().width(), static_cast<int>(m_cards.size()));
    if (wanted != m_columns)
        arrange(wanted);
}

void CardGrid::arrange(int columns)
{
    m_columns = columns;
    for (QWidget* card : std::as_const(m_cards))
        m_layout->removeWidget(card);
    // Stretch is reset on every old column so that columns left empty after shrinking take no
    // space.
    for (int column = 0; column < m_layout->columnCount(); ++column)
        m_layout->setColumnStretch(column, 0);
    for (int i = 0; i < m_cards.size(); ++i)
        m_layout->addWidget(m_cards.at(i), i / columns, i % columns);
    for (int column = 0; column < columns; ++column)
        m_layout->setColumnStretch(column, 1);
}
