// Test support: a frame's values as the start-up pose with some of them changed.
#pragma once

#include "lamp/camera_values.h"
#include "lamp/scene_values.h"
#include "render/sequence/frame_schedule.h"
#include "view/orbit_camera.h"

#include <algorithm>
#include <map>

// The start-up pose with some values changed (camera values in command-line units).
inline SceneValues startUpWith(const std::map<int, double>& changes) {
    SceneValues values{};
    const LampControlValues controls = initialControlValues();
    std::copy(controls.begin(), controls.end(), values.begin());
    storeCameraValues(OrbitCamera(), values);
    for (const auto& [id, value] : changes)
        values[id] = isCameraValueId(id) ? cameraValueFromCommandLine(
                                               static_cast<CameraValue>(id - LampControlCount), value)
                                         : value;
    return values;
}
