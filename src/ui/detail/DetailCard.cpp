#include "ui/detail/DetailCard.h"

#include "ui/components/SectionLabel.h"

#include <QVBoxLayout>

DetailCard::DetailCard(const QString& title, Symbol symbol, QWidget* parent)
    : Card(parent)
    , m_body(new QVBoxLayout)
{
    setAccessibleName(title);
    contentLayout()->setSpacing(spacing);
    contentLayout()->addWidget(new SectionLabel(title, symbol, this));
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(spacing);
    contentLayout()->addLayout(m_body);
    // Aligning the layout instead would size wrapped text by its width-less hint and cut it.
    contentLayout()->addStretch(1);
}
