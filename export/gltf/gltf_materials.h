// The captured shapes' materials and the scene's textures in a glTF model:
// double-sided materials with the diffuse colour as base colour, metallic 0 and
// roughness 1, the glow as emissive colour (through
// KHR_materials_emissive_strength above 1), and each texture slot's PNG image
// embedded once with the view's linear, repeating sampler.
#pragma once

#include "export/gltf/gltf_buffer.h"
#include "export/gltf/gltf_scene.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// A colour of any range as a glTF colour in 0..1, and the factor above 1 it
// leaves out (1 when none): negative parts become 0, a colour brighter than 1
// is scaled so that its largest part is 1.
double colourInUnitRange(const float rgb[3], std::vector<double>& colour);

class GltfMaterials {
public:
    GltfMaterials(tinygltf::Model& model, GltfBuffer& buffer,
                  std::function<GltfTextureImage(int slot)> texture);

    // The texture of the scene's slot, -1 when the slot is unusable.
    int textureOf(int slot);

    // The material of the shape's colours with the texture (-1: none), named
    // for the first part that uses it.
    int materialOf(const CapturedShape& shape, int texture);

private:
    tinygltf::Model& model;
    GltfBuffer& buffer;
    std::function<GltfTextureImage(int slot)> texture;
    std::map<int, int> textures;           // of each slot asked for
    std::map<std::string, int> materials;  // by colours and texture
};
