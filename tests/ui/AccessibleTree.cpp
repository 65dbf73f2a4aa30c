#include "AccessibleTree.h"

#include <QApplication>

namespace AccessibleTree {

namespace {

// Deep enough for any window of ours, and an end to a tree that would loop.
constexpr int maximumDepth = 64;

QAccessibleInterface* findBelow(QAccessibleInterface* element, QAccessible::Role role,
                                const QString& name, int depth)
{
    if (!element || depth > maximumDepth)
        return nullptr;
    if (element->role() == role && element->text(QAccessible::Name) == name)
        return element;
    for (int i = 0; i < element->childCount(); ++i) {
        if (QAccessibleInterface* found = findBelow(element->child(i), role, name, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

QAccessibleInterface* find(QAccessibleInterface* root, QAccessible::Role role, const QString& name)
{
    return findBelow(root, role, name, 0);
}

QAccessibleInterface* findInApplication(QAccessible::Role role, const QString& name)
{
    return find(QAccessible::queryAccessibleInterface(qApp), role, name);
}

bool act(QAccessibleInterface* element, const QString& action)
{
    QAccessibleActionInterface* actions = element ? element->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(action))
        return false;
    actions->doAction(action);
    return true;
}

} // namespace AccessibleTree
