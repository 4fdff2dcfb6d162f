// The controls among a frame's values.
#include "lamp/scene_values.h"

LampControlValues controlsOf(const SceneValues& values) {
    LampControlValues controls{};
    for (int i = 0; i < LampControlCount; ++i)
        controls[i] = values[i];
    return controls;
}
