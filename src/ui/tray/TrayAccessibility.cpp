/*
 * Registers an accessibility factory once per process. Qt asks the factory for an interface by
 * each object's class name. It answers only for the tray panel and its rows and leaves everything
 * else to Qt's defaults.
 */
#include "ui/tray/TrayAccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface* trayInterface(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Returning null lets Qt fall back to its other factories and its default interface.
    if (!widget)
        return nullptr;
    if (className == QLatin1String("TrayPanel"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("TrayPanelRow"))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    return nullptr;
}

} // namespace

namespace TrayAccessibility {

void install()
{
    // A function-local static runs its initialiser once, even under concurrent calls, so the
    // factory is never installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(&trayInterface);
        return true;
    }();
    static_cast<void>(installed);
}

} // namespace TrayAccessibility
