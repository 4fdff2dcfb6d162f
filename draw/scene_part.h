// Labels for what the frame is drawing, for the scene observer: the group
// ("room" or "lamp") and the part ("base", "upper arm", "rug", ...). A label
// changes nothing drawn; each tells the observer set when it begins that it
// begins and, at the end of its scope, that it ends.
#pragma once

#include "draw/scene_observer.h"

class SceneGroup {
public:
    explicit SceneGroup(const char* name);
    ~SceneGroup();
    SceneGroup(const SceneGroup&) = delete;
    SceneGroup& operator=(const SceneGroup&) = delete;

private:
    SceneObserver* observer;
};

class ScenePart {
public:
    explicit ScenePart(const char* name, PartGlow glow = PartGlow::None);
    ~ScenePart();
    ScenePart(const ScenePart&) = delete;
    ScenePart& operator=(const ScenePart&) = delete;

private:
    SceneObserver* observer;
};
