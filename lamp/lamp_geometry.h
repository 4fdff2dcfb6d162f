// The desk lamp's geometry in its pose, and its spot light (light 2).
#pragma once

#include "lamp/lamp_pose.h"

// Draws the lamp and then places the spot light, which lights the next frame.
// controls: the LampControlCount control values by index (position, height and
// light colour are read from them); animation: the action clock after this
// frame's pose step (the light dims by it). On return the model-view matrix is
// unchanged, texturing is off, light 2 is on, and the current material is
// ambient 0.5 and diffuse 0.47 grey.
void drawLamp(const LampPose& pose, const double* controls, const LampAnimationState& animation);
