#pragma once

#include <QAccessible>
#include <QString>

// Qt's accessibility tree, walked from the application down as the AT-SPI bridge walks it for a
// screen reader: what a test finds and does here, a screen reader finds and does.
namespace AccessibleTree {

// The first element below `root`, depth first, with this role and name; null when there is none.
[[nodiscard]] QAccessibleInterface* find(QAccessibleInterface* root, QAccessible::Role role,
                                         const QString& name);
// The same, from the application: every top-level window it shows.
[[nodiscard]] QAccessibleInterface* findInApplication(QAccessible::Role role, const QString& name);
// Performs one of the element's actions (QAccessibleActionInterface::pressAction(), ...), as a
// screen reader does; false when the element does not offer it.
bool act(QAccessibleInterface* element, const QString& action);

} // namespace AccessibleTree
