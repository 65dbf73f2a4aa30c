#pragma once

#include <QString>

#include <functional>
#include <map>

class QWidget;
class SceneStage;

// The named pictures the screenshot program takes. A scene builds its widget on a fresh stage
// (demo apps and the program's objects) and returns it; the program shows it, lets it settle,
// and saves it in the light and in the dark appearance.
namespace SceneRegistry {

// Builds the widget to picture; the program owns and deletes it. Scenes that picture a popup or a
// dialog return it unshown.
using Scene = std::function<QWidget*(SceneStage& stage)>;

bool add(const QString& name, Scene scene);
[[nodiscard]] const std::map<QString, Scene>& scenes();

} // namespace SceneRegistry

// One line per scene, in the file that builds it.
#define ORVANE_SCREENSHOT_SCENE(name, function)                                                    \
    [[maybe_unused]] static const bool orvaneScene_##function = SceneRegistry::add(name, function)
