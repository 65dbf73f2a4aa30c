#pragma once

#include "ui/style/Card.h"
#include "ui/style/Symbol.h"

class QVBoxLayout;

// A card of the detail pane: its section title with a symbol, and its content below.
class DetailCard : public Card
{
    Q_OBJECT

public:
    static constexpr int spacing = 8;

    DetailCard(const QString& title, Symbol symbol, QWidget* parent = nullptr);

    // The layout for the card's content, below the title; a card made as tall as its row's
    // tallest keeps this content at its top.
    [[nodiscard]] QVBoxLayout* body() const { return m_body; }

private:
    QVBoxLayout* m_body;
};
