/*
 * Makes the labels that show the detail pane's values, each under the given object name and owned
 * by the given parent.
 */
#include "ui/detail/DetailText.h"

#include <QLabel>

namespace DetailText {

QLabel* label(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

} // namespace DetailText
