// Kinds of the scene's values and the controls among them.
#include "render/scene_values.h"

ValueKind valueKind(int id) {
    if (id == Mood || id == Action)
        return ValueKind::Step;
    if (id == cameraValueId(Azimuth) || id == cameraValueId(Twist))
        return ValueKind::Angle;
    return ValueKind::Level;
}

LampControlValues controlsOf(const SceneValues& values) {
    LampControlValues controls{};
    for (int i = 0; i < LampControlCount; ++i)
        controls[i] = values[i];
    return controls;
}
