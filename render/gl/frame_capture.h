// One frame of the lamp scene drawn through the renderer and captured as it
// draws: the record the scene file writers work from.
#pragma once

#include "draw/scene_capture.h"
#include "render/gl/frame_renderer.h"

// Draws the frame with these controls and the lamp in the pose of step in the
// current OpenGL context and returns what it drew.
SceneCapture captureFrame(FrameRenderer& renderer, const LampControlValues& controls,
                          const LampStep& step);
