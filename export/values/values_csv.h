// The values file: one CSV row per frame, the frame number, the camera values
// in command-line units, then every control under its name.
#pragma once

#include "render/sequence/scene_values.h"

#include <string>

// "frame", the camera values' names, then the controls' names (quoted where
// CSV needs it), with a line end.
std::string valuesCsvHeader();

// One row, with a line end.
std::string valuesCsvRow(int frame, const SceneValues& values);

// A field as CSV writes it: in double quotes, inner quotes doubled, when it
// holds a comma, a quote, a line break or a blank at either end.
std::string csvField(const std::string& text);
