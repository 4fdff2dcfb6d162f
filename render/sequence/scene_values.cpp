// Kinds of the scene's values and the controls among them.
#include "render/sequence/scene_values.h"

ValueKind valueKind(int id) {
    if (id == Mood || id == Action)
        return ValueKind::Step;
    // The modeler keeps an elevation dragged below 0 as 2*pi less a little.
    if (id == cameraValueId(Elevation) || id == cameraValueId(Azimuth) ||
        id == cameraValueId(Twist))
        return ValueKind::Angle;
    return ValueKind::Level;
}

LampControlValues controlsOf(const SceneValues& values) {
    LampControlValues controls{};
    for (int i = 0; i < LampControlCount; ++i)
        controls[i] = values[i];
    return controls;
}
