#include "SceneRegistry.h"

#include <QtDebug>

namespace SceneRegistry {

namespace {

std::map<QString, Scene>& registry()
{
    // Built on first use: scenes register from static initialisers in any order.
    static std::map<QString, Scene> scenes;
    return scenes;
}

} // namespace

bool add(const QString& name, Scene scene)
{
    const bool added = registry().emplace(name, std::move(scene)).second;
    if (!added)
        qFatal("Two screenshot scenes are named %s", qPrintable(name));
    return added;
}

const std::map<QString, Scene>& scenes()
{
    return registry();
}

} // namespace SceneRegistry
