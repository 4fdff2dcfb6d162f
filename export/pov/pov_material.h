// The materials and textures of a POV-Ray scene written from a captured frame.
#pragma once

#include "draw/scene_capture.h"

#include <string>
#include <vector>

// One texture slot as the scene file names it.
struct PovTexture {
    std::string path;                    // the image file the scene reads; empty: the slot is unused
    float averageColour[3] = {1, 1, 1};  // its mean colour, 0..1, for shapes that take one texel
};

// The #declare of each image map the shapes use, once per image and way of placing it.
std::string povImageDeclarations(const SceneCapture& capture,
                                 const std::vector<PovTexture>& textures);

// The shape's texture { pigment finish }: OpenGL's colours, and its image where it
// has texture coordinates. textures: by slot; a slot without a path draws untextured.
std::string povTexture(const CapturedShape& shape, const std::vector<PovTexture>& textures);
