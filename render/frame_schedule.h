// Which frames of a sequence are drawn, and the control values of each frame:
// the base pose with every sweep at its value for that frame. Pure arithmetic.
#pragma once

#include "lamp/lamp_controls.h"

#include <vector>

// A control moved linearly over a sequence: from at frame 0, to at the last frame.
struct ControlSweep {
    int index;  // 0..LampControlCount-1
    double from;
    double to;
};

// Without --frames the pose is rendered once it has settled: frame 61 of a
// 62-frame sequence. By frame 60 every action has reached its held frame, and
// frame 61 is lit by that settled draw (the Depressed mood dims its light only
// at the held frame, so frame 60 itself is lit by an undimmed light).
constexpr int kSettledFrameCount = 62;
constexpr int kSettledFrame = kSettledFrameCount - 1;

// The value of a sweep at frame of frameCount frames: from at frame 0, exactly
// to at the last frame, linear in between; from for a single frame.
double sweepValue(const ControlSweep& sweep, int frameCount, int frame);

// The base values with each sweep at its value for frame.
LampControlValues controlsAtFrame(const LampControlValues& base,
                                  const std::vector<ControlSweep>& sweeps, int frameCount,
                                  int frame);

// The control values the program starts with, from the control table.
LampControlValues initialControlValues();
