// Position files into scene values: the start-up camera and controls, then the file.
#include "render/run/scene_loading.h"

#include "controls/position_file.h"
#include "lamp/camera_values.h"
#include "view/orbit_camera.h"

#include <filesystem>

namespace {

// The start-up camera and controls, then the pairs of the file at path.
bool readPose(const std::string& path, const std::string& kind, SceneValues& values,
              std::string& error) {
    OrbitCamera camera;
    LampControlValues controls = initialControlValues();
    if (!path.empty()) {
        std::error_code ignored;
        if (std::filesystem::is_directory(path, ignored)) {
            error = "the " + kind + " " + path + " is a folder";
            return false;
        }
        std::string reason;
        bool opened = false;
        if (!readPositionFile(
                path.c_str(), camera, LampControlCount,
                [&controls](int index, double value) { controls[index] = value; }, opened,
                reason)) {
            error = opened ? "the " + kind + " " + path + " is refused: " + reason
                            : "cannot read the " + kind + " " + path + ": " + reason;
            return false;
        }
    }
    for (int i = 0; i < LampControlCount; ++i)
        values[i] = controls[i];
    storeCameraValues(camera, values);
    return true;
}

}  // namespace

bool loadSchedule(const RenderOptions& options, SceneSchedule& schedule, std::string& error) {
    schedule = SceneSchedule{};
    if (options.keys.empty() &&
        !readPose(options.positionFile, "position file", schedule.base, error))
        return false;
    for (const KeyFile& key : options.keys) {
        SceneKey sceneKey{key.frame, {}};
        if (!readPose(key.path, "key file", sceneKey.values, error))
            return false;
        schedule.keys.push_back(sceneKey);
    }
    schedule.interpolation = options.interpolation;
    schedule.sweeps = options.sweeps;
    schedule.settings = options.settings;
    schedule.frameCount = options.frameCount;
    return true;
}
