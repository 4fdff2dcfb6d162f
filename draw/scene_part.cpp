// The scene labels: one group, one part and its glow at a time, nested by scope.
#include "draw/scene_part.h"

namespace {

struct Labels {
    const char* group = "";
    const char* part = "";
    PartGlow glow = PartGlow::None;
};

Labels& labels() {
    static Labels current;
    return current;
}

} // namespace

SceneGroup::SceneGroup(const char* name) : covered(labels().group) { labels().group = name; }
SceneGroup::~SceneGroup() { labels().group = covered; }

ScenePart::ScenePart(const char* name, PartGlow glow)
    : coveredName(labels().part), coveredGlow(labels().glow) {
    labels().part = name;
    labels().glow = glow;
}
ScenePart::~ScenePart() {
    labels().part = coveredName;
    labels().glow = coveredGlow;
}

const char* currentSceneGroup() { return labels().group; }
const char* currentScenePart() { return labels().part; }
PartGlow currentPartGlow() { return labels().glow; }
