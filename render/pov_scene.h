// A captured frame as a POV-Ray 3.7 scene: the view's camera, the two fixed
// lights as parallel lights and the lamp's spot light, every shape as its own
// solid with its model matrix, its material and its texture as an image map.
// POV-Ray is left-handed, so the scene is the modeler's world with z mirrored.
// Pure text: it reads and writes no file itself.
#pragma once

#include "draw/scene_capture.h"

#include <string>
#include <vector>

// One texture slot as the scene file names it.
struct PovTexture {
    std::string path;            // the image file the scene reads; empty: the slot is unused
    float averageColour[3] = {1, 1, 1};  // its mean colour, 0..1, for shapes that take one texel
};

// The scene text for the capture. textures: by slot; a shape whose slot has no
// path is drawn untextured.
std::string povSceneText(const SceneCapture& capture, const std::vector<PovTexture>& textures);

// text as a POV-Ray string literal: quoted, with backslashes and quotes escaped.
std::string povString(const std::string& text);
