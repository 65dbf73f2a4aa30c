/*
 * Lays out a section as an optional title above a Card. Every row goes into the card's content
 * layout, whether it is added as a full-width widget or as a labelled row.
 */
#include "ui/settings/SettingsSection.h"

#include "ui/components/SectionLabel.h"
#include "ui/style/Card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SettingsSection::SettingsSection(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_card(new Card(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // An empty title adds no label and leaves the section's accessible name unset.
    if (!title.isEmpty()) {
        auto* label = new SectionLabel(title, std::nullopt, this);
        // Aligned with the text inside the card.
        label->setContentsMargins(4, 0, 0, 0);
        layout->addWidget(label);
        setAccessibleName(title);
    }
    layout->addWidget(m_card);
    m_card->contentLayout()->setSpacing(rowSpacing);
}

void SettingsSection::addWidget(QWidget* widget)
{
    m_card->contentLayout()->addWidget(widget);
}

QWidget* SettingsSection::addRow(const QString& label, QWidget* control)
{
    return addRow(label, QList<QWidget*>{control}, false);
}

// Each control gets stretch 0, except the last one when stretchLast. Without stretchLast, a
// trailing stretch keeps the controls packed after the label. Controls keep any accessible name
// they already have; the others take the label.
QWidget* SettingsSection::addRow(const QString& label, const QList<QWidget*>& controls,
                                 bool stretchLast)
{
    auto* row = new QWidget(m_card);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* title = new QLabel(label, row);
    layout->addWidget(title);
    layout->addSpacing(4);
    for (qsizetype index = 0; index < controls.size(); ++index) {
        const bool last = index == controls.size() - 1;
        layout->addWidget(controls.at(index), last && stretchLast ? 1 : 0);
        if (controls.at(index)->accessibleName().isEmpty())
            controls.at(index)->setAccessibleName(label);
    }
    if (!stretchLast)
        layout->addStretch();
    // The buddy is the first control; with an empty list, value(0) yields nullptr and the title
    // has no buddy.
    title->setBuddy(controls.value(0));
    m_card->contentLayout()->addWidget(row);
    return row;
}

QVBoxLayout* SettingsSection::rows() const
{
    return m_card->contentLayout();
}
