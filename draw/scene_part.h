// Labels for what the frame is drawing, read by the scene capture: the group
// ("room" or "lamp") and the part ("base", "upper arm", "rug", ...). Setting a
// label changes nothing drawn; each label lasts for its scope and then gives back
// the one it covered.
#pragma once

// Whether the part's surfaces glow with the ambient colour current at each shape.
enum class PartGlow { None, Ambient };

class SceneGroup {
public:
    explicit SceneGroup(const char* name);
    ~SceneGroup();
    SceneGroup(const SceneGroup&) = delete;
    SceneGroup& operator=(const SceneGroup&) = delete;

private:
    const char* covered;
};

class ScenePart {
public:
    explicit ScenePart(const char* name, PartGlow glow = PartGlow::None);
    ~ScenePart();
    ScenePart(const ScenePart&) = delete;
    ScenePart& operator=(const ScenePart&) = delete;

private:
    const char* coveredName;
    PartGlow coveredGlow;
};

// The labels now in force; "" when none is set.
const char* currentSceneGroup();
const char* currentScenePart();
PartGlow currentPartGlow();
