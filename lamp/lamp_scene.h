// The lamp scene's share of a frame, apart from any window: the room, the pose
// step and the lamp with its spot light. The view and the offscreen renderer
// both draw their frames through it.
#pragma once

#include "lamp/lamp_pose.h"

// Draws into a frame that setUpFrame has prepared. controls: the
// LampControlCount control values by index. Advances the action clock by one draw.
void drawLampScene(const double* controls);

// The same frame with the lamp in the pose of step, lit as the clock step leaves
// it; the action clock of the process is left alone.
void drawLampSceneInPose(const double* controls, const LampStep& step);
