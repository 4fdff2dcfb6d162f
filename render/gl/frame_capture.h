// One frame of the lamp scene drawn through the renderer and captured as it
// draws: the record the scene file writers work from.
#pragma once

#include "draw/scene_capture.h"
#include "render/gl/frame_renderer.h"

enum class ActionClock { Advance, Keep };

// Draws the frame with these controls in the current OpenGL context and returns
// what it drew. Advance: the action clock moves on by one draw, as a redraw of
// the view does; Keep: it is put back as it was, for a frame drawn again after.
SceneCapture captureFrame(FrameRenderer& renderer, const LampControlValues& controls,
                          ActionClock clock);
