// The scene labels: notices to the observer, which keeps them.
#include "draw/scene_part.h"

#include "draw/draw_settings.h"

SceneGroup::SceneGroup(const char* name) : observer(DrawSettings::instance().sceneObserver) {
    if (observer)
        observer->groupBegins(name);
}
SceneGroup::~SceneGroup() {
    if (observer)
        observer->groupEnds();
}

ScenePart::ScenePart(const char* name, PartGlow glow)
    : observer(DrawSettings::instance().sceneObserver) {
    if (observer)
        observer->partBegins(name, glow);
}
ScenePart::~ScenePart() {
    if (observer)
        observer->partEnds();
}
