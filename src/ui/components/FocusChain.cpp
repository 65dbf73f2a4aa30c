#include "ui/components/FocusChain.h"

#include <QAbstractItemView>
#include <QLayout>
#include <QList>
#include <QSet>
#include <QWidget>

namespace FocusChain {

namespace {

void collect(QWidget* widget, QList<QWidget*>& controls);

void collectLayout(QLayout* layout, QList<QWidget*>& controls, QSet<QWidget*>& laidOut)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* child = item->widget()) {
            laidOut.insert(child);
            collect(child, controls);
        } else if (QLayout* nested = item->layout()) {
            collectLayout(nested, controls, laidOut);
        }
    }
}

// The widget's children: those of its layout in the layout's order, then the others (a scroll
// area's content, widgets placed by hand) in the order they were made.
void collectChildren(QWidget* widget, QList<QWidget*>& controls)
{
    QSet<QWidget*> laidOut;
    if (QLayout* layout = widget->layout())
        collectLayout(layout, controls, laidOut);
    for (QObject* object : widget->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !laidOut.contains(child))
            collect(child, controls);
    }
}

void collect(QWidget* widget, QList<QWidget*>& controls)
{
    if (widget->isWindow())
        return; // a dialog or a popup keeps a chain of its own
    if (QWidget* proxy = widget->focusProxy()) {
        // A control that hands the focus to a part of itself (a spin box to its field) is one
        // stop; a part that hands it back to its control (a scroll area's viewport) is none.
        if (widget->isAncestorOf(proxy)) {
            controls.append(widget);
            return;
        }
    } else if (widget->focusPolicy() & Qt::TabFocus) {
        controls.append(widget);
        // A list's row editors are the list's own business; a scroll area's content is not.
        if (qobject_cast<QAbstractItemView*>(widget))
            return;
    }
    collectChildren(widget, controls);
}

} // namespace

void followLayouts(QWidget* root)
{
    QList<QWidget*> controls;
    collectChildren(root, controls);
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls.at(i - 1), controls.at(i));
}

} // namespace FocusChain
