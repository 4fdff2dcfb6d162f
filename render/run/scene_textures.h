// The lamp scene's textures as the scene formats take them: their file names,
// known before anything is loaded, and the loaded images by slot.
#pragma once

#include "export/pov/pov_file.h"

#include <string>
#include <vector>

// Every slot's file name ("wood.bmp"), in slot order.
std::vector<std::string> textureFileNames();

struct TextureFileRead {
    std::string fileName;  // "wood.bmp"
    std::string path;      // the file read
};

// The files the run will read its textures from, found as loading finds them
// (the working folder's, else the data folder's); a texture in neither has none.
std::vector<TextureFileRead> textureFilesRead();

// Every slot as loaded, for the POV-Ray scenes: an unusable slot has no path.
std::vector<PovTextureSource> povTextureSources();
