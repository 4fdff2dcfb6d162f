// The run's frame check: every frame the run draws, or the largest of its values at once.
#include "render/cli/frame_check.h"

#include "lamp/drawable_frame.h"

#include <cmath>

namespace {

// Each value's largest size over every frame: a frame's values lie within their
// keys' (the smooth curve never leaves them), their sweep's ends or their set.
SceneValues largestValues(const SceneSchedule& schedule) {
    SceneValues largest{};
    for (int id = 0; id < SceneValueCount; ++id) {
        largest[id] = std::fabs(schedule.base[id]);
        if (!schedule.keys.empty()) {
            largest[id] = 0;
            for (const SceneKey& key : schedule.keys)
                largest[id] = std::fmax(largest[id], std::fabs(key.values[id]));
        }
    }
    for (const ControlSweep& sweep : schedule.sweeps)
        if (sweep.index >= 0 && sweep.index < SceneValueCount)
            largest[sweep.index] = std::fmax(std::fabs(sweep.from), std::fabs(sweep.to));
    for (const ControlSetting& setting : schedule.settings)
        if (setting.index >= 0 && setting.index < SceneValueCount)
            largest[setting.index] = std::fabs(setting.value);
    return largest;
}

}  // namespace

bool framesAreDrawable(const RenderOptions& options, const SceneSchedule& schedule,
                       std::string& error) {
    bool draws = false;
    for (const auto& given : options.outputs)
        draws = draws || outputKind(given.first).need != FrameNeed::Values;
    if (!draws)
        return true;
    // When the largest of every value pass together, every frame does: no need
    // to look at each of a long sequence's frames.
    std::string problem;
    if (frameIsDrawable(largestValues(schedule), problem))
        return true;
    for (int frame = options.firstFrame; frame <= options.lastFrame; ++frame) {
        if (!frameIsDrawable(sceneValuesAtFrame(schedule, frame), problem)) {
            error = options.sequence ? "frame " + std::to_string(frame) + ": " + problem : problem;
            return false;
        }
    }
    return true;
}
