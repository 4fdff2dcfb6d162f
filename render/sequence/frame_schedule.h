// Which frames of a sequence are drawn, and the values of each frame: the
// keys (or the base pose), then every sweep at its value for that frame, then
// the sets. Pure arithmetic.
#pragma once

#include "lamp/lamp_controls.h"
#include "lamp/scene_values.h"
#include "render/sequence/keyframes.h"

#include <vector>

// A control or camera value moved linearly over a sequence: from at frame 0,
// to at the last frame.
struct ControlSweep {
    int index;  // a control's index, or a camera value's id (see scene_values.h)
    double from;  // as the value is kept: camera angles in radians; within float
    double to;
};

// A control or camera value set to one value for every frame.
struct ControlSetting {
    int index;     // a control's index, or a camera value's id
    double value;  // passed through float, as the position file's values are; angles in radians
};

// Everything the values of a frame come from.
struct SceneSchedule {
    std::vector<SceneKey> keys;  // by frame; none: base for every frame
    SceneValues base{};          // the pose without keys
    Interpolation interpolation = Interpolation::Smooth;
    std::vector<ControlSweep> sweeps;
    std::vector<ControlSetting> settings;
    int frameCount = 1;
};

// The values of frame: keyed (or base), the sweeps replacing their values, the
// sets replacing theirs.
SceneValues sceneValuesAtFrame(const SceneSchedule& schedule, int frame);

// Without --frames the pose is rendered once it has settled: frame 61 of a
// 62-frame sequence. By frame 60 every action has reached its held frame, and
// frame 61 is lit by that settled draw (the Depressed mood dims its light only
// at the held frame, so frame 60 itself is lit by an undimmed light).
constexpr int kSettledFrameCount = 62;
constexpr int kSettledFrame = kSettledFrameCount - 1;

// The value of a sweep at frame of frameCount frames: from at frame 0, exactly
// to at the last frame, linear in between; from for a single frame.
double sweepValue(const ControlSweep& sweep, int frameCount, int frame);

// The control values the program starts with, from the control table.
LampControlValues initialControlValues();
