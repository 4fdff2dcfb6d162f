// A captured frame as a POV-Ray 3.7 scene: the view's camera, the two fixed
// lights as parallel lights and the lamp's spot light, every shape as its own
// solid with its model matrix, its material and its texture as an image map.
// POV-Ray is left-handed, so the scene is the modeler's world with z mirrored.
// Pure text: it reads and writes no file itself.
#pragma once

#include "draw/scene_capture.h"
#include "export/pov/pov_material.h"

#include <string>
#include <vector>

// The scene text for the capture. textures: by slot; a shape whose slot has no
// path is drawn untextured.
std::string povSceneText(const SceneCapture& capture, const std::vector<PovTexture>& textures);
