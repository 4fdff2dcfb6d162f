// The File menu's work, each as a function that takes the path the user chose
// and reports success; the menu callbacks only ask for the path and tell the user.
// They save as a program with windows does: a pipe that nobody reads fails at once.
#pragma once

#include "controls/position_file.h"

#include <string>

class ModelerView;
class ModelerWindows;

// Whether the view's frame (the sliders' values and the view's camera) can be
// drawn with every number finite, as modeler-render checks its frames; false,
// with the value that is too large named in error, when not.
bool viewFrameIsDrawable(const ModelerView& view, std::string& error);

// Draws one frame of the view with the ray export open, so the scene's
// primitives write themselves to path. False, with the reason in error, when the
// file could not be opened or written; opened says whether it could be opened at all.
bool exportRayScene(ModelerView& view, const char* path, bool& opened, std::string& error);

// Saves the view's camera and every control value. False, with the reason in
// error, when the file could not be written.
bool savePositionTo(ModelerWindows& windows, const char* path, std::string& error);

// Reads a position file into the view's camera and the controls and redraws the
// view. False, with the reason in error and nothing changed, when the file cannot
// be opened or is refused (as readPositionFile).
bool openPositionFrom(ModelerWindows& windows, const char* path, std::string& error);
