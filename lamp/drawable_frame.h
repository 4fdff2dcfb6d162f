// Whether a frame can be drawn with every number it makes finite: OpenGL keeps
// its matrices, lights and vertices in floats, and the scene files write them.
// Judged from the frame's values before anything is drawn or written, so that
// no file written from the frame holds a number that is not finite. Pure.
#pragma once

#include "lamp/scene_values.h"

#include <string>

// Scene units: the farthest from the world's origin that a frame's drawing may
// reach. Far below a float's range (3.4e38), it leaves room for the sums and
// products the matrices and the projection take of such distances.
constexpr double kDrawableReach = 1e35;

// False, with the reason in error ("Height 1e+38 is too large to draw"), when
// a value is beyond a float, or when the lamp's position, its Height and the
// camera's distances could together carry the drawing beyond kDrawableReach;
// the value named is the one that carries it furthest.
bool frameIsDrawable(const SceneValues& values, std::string& error);
