// The columns of the values file: the camera values by their command-line
// names, then every control by its name, and a frame's numbers for them in
// command-line units (camera angles in degrees).
#pragma once

#include "lamp/scene_values.h"

#include <string>
#include <vector>

std::vector<std::string> valueColumnNames();

std::vector<double> valueColumnNumbers(const SceneValues& values);
