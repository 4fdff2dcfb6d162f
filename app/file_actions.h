// The File menu's work, each as a function that takes the path the user chose
// and reports success; the menu callbacks only ask for the path and tell the user.
// They save as a program with windows does: a pipe that nobody reads fails at once.
#pragma once

#include "app/position_file.h"

#include <string>

class ModelerView;
class ModelerWindows;

// Whether the view's frame (the sliders' values and the view's camera) can be
// drawn with every number finite, as modeler-render checks its frames; false,
// with the value that is too large named in problem, when not.
bool viewFrameIsDrawable(const ModelerView& view, std::string* problem);

// Draws one frame of the view with the ray export open, so the scene's
// primitives write themselves to path. False, with the reason, on failure;
// opened says whether the file could be opened at all.
bool exportRayScene(ModelerView& view, const char* path, bool* opened, std::string* error);

// Saves the view's camera and every control value.
bool savePositionTo(ModelerWindows& windows, const char* path, std::string* error);

// Reads a position file into the view's camera and the controls; redraws the view
// when it was applied, and otherwise says why in error (when given).
PositionReadResult openPositionFrom(ModelerWindows& windows, const char* path,
                                    std::string* error = nullptr);
