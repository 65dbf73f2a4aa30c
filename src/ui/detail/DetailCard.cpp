#include "ui/detail/DetailCard.h"

#include "ui/components/SectionLabel.h"

#include <QVBoxLayout>

DetailCard::DetailCard(const QString& title, Symbol symbol, QWidget* parent)
    : Card(parent)
{
    setAccessibleName(title);
    contentLayout()->setSpacing(spacing);
    contentLayout()->addWidget(new SectionLabel(title, symbol, this));
}
