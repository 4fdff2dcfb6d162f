// The lamp scene's textures as the scene formats take them: their file names,
// known before anything is loaded, and the loaded images by slot.
#pragma once

#include "export/pov/pov_file.h"

#include <string>
#include <vector>

// Every slot's file name ("wood.bmp"), in slot order.
std::vector<std::string> textureFileNames();

// Every slot as loaded, for the POV-Ray scenes: an unusable slot has no path.
std::vector<PovTextureSource> povTextureSources();
