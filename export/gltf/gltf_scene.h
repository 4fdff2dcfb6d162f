// The drawn scene as a binary glTF 2.0 file (.glb), built with tinygltf from
// scene captures: one capture is a pose; several of the same shapes are an
// animation, its meshes stored once. Pure: no OpenGL, no file is touched.
//
// What maps: under the top nodes "room" and "lamp" one node per drawn shape,
// named for its part, its world transform the shape's model matrix (a sheared
// one split over a parent and a child, so every node is translation x rotation
// x scale) and its mesh as the shape draws it; materials double-sided with the
// diffuse colour as base colour, textures on the surfaces drawn with texture
// coordinates, the glow as emissive colour (above 1 through
// KHR_materials_emissive_strength); the camera; the two directional lights and
// the spot light through KHR_lights_punctual (colours above 1 in the intensity,
// below 0 as 0; the spot light's times the square of its reach, so that a viewer
// whose lights fade with the square of the distance lights the surface it points
// at as the view does, where the first frame's axis meets it).
#pragma once

#include "draw/scene_capture.h"
#include "export/gltf/gltf_frame_record.h"

#include <tiny_gltf.h>

#include <functional>
#include <string>
#include <vector>

struct GltfTessellation {
    int quadricSlices;  // slices, stacks and loops of the spheres, cylinders and caps
    int coneDivisions;  // the open cone's fan
};

// A texture slot's image as the program uploads it, encoded as PNG.
struct GltfTextureImage {
    const std::vector<unsigned char>* png;  // null: the slot is unusable, its surfaces plain
    std::string name;
};

struct GltfSceneInput {
    GltfFrameRecord frames;  // one pose, or the frames of an animation in order
    int firstFrame = 0;      // the number of frame 0; frame k is keyed at k / 40 s
    GltfTessellation tessellation{20, 100};
    std::function<GltfTextureImage(int slot)> texture;  // asked once per slot used
    std::string generator;                              // the asset's generator text
    // How far the spot light at position shining along direction reaches to the
    // surface it lights (> 0, scene units); unset: 1, the light as drawn.
    std::function<double(const double position[3], const double direction[3])> spotReach;
};

// Builds the file's model, spending the frames' keys into its buffer. False,
// with the reason in error, when there is no frame or the frames do not draw
// the same shapes (an animation cannot change its meshes).
bool buildGltfModel(GltfSceneInput& input, tinygltf::Model& model, std::string& error);
