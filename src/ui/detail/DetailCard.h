#pragma once

#include "ui/style/Card.h"
#include "ui/style/Symbol.h"

// A card of the detail pane: its section title with a symbol, and its content below.
class DetailCard : public Card
{
    Q_OBJECT

public:
    static constexpr int spacing = 8;

    DetailCard(const QString& title, Symbol symbol, QWidget* parent = nullptr);
};
