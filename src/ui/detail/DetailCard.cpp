#include "ui/detail/DetailCard.h"

#include "ui/components/SectionLabel.h"

#include <QVBoxLayout>

DetailCard::DetailCard(const QString& title, Symbol symbol, QWidget* parent)
    : Card(parent)
{
    setAccessibleName(title);
    contentLayout()->setSpacing(spacing);
    // A card as tall as its row's tallest keeps its content at the top.
    contentLayout()->setAlignment(Qt::AlignTop);
    contentLayout()->addWidget(new SectionLabel(title, symbol, this));
}
