// Whether a frame can be drawn with every number it makes finite: OpenGL keeps
// its matrices, lights and vertices in floats, and the scene files write them.
// Judged from the frame's values before anything is drawn or written, so that
// no output of the run holds a number that is not finite. Pure.
#pragma once

#include "render/frame_schedule.h"
#include "render/render_options.h"

#include <string>

// Scene units: the farthest from the world's origin that a frame's drawing may
// reach. Far below a float's range (3.4e38), it leaves room for the sums and
// products the matrices and the projection take of such distances.
constexpr double kDrawableReach = 1e35;

// False, with the reason in problem ("Height 1e+38 is too large to draw"), when
// a value is beyond a float, or when the lamp's position, its Height and the
// camera's distances could together carry the drawing beyond kDrawableReach;
// the value named is the one that carries it furthest.
bool frameIsDrawable(const SceneValues& values, std::string* problem);

// Every frame the run draws, first to last: none when it only writes the values
// file, which holds the frames' own numbers. error names the first frame refused
// (with "frame N: " in a sequence). The frames are looked at one by one only
// when the largest of each value over the run do not pass together.
bool framesAreDrawable(const RenderOptions& options, const SceneSchedule& schedule,
                       std::string* error);
