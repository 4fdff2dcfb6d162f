// Materials, textures, images and the one sampler of the glTF scene.
#include "export/gltf/gltf_materials.h"

#include "export/gltf/gltf_meshes.h"

#include <algorithm>
#include <cstdio>

namespace {

// Gives shapes their glTF materials and textures, making each once and answering later requests
// from a map. A texture slot is turned into an image, a texture and a shared sampler; a shape's
// colours are brought into range and, with a texture index, form the key of its material. New
// entries are appended to the model and their indices returned, so entries already there must not
// be moved or removed.
constexpr const char* kEmissiveStrength = "KHR_materials_emissive_strength";

// Seventeen significant digits tell any two doubles apart, and three values in 0..1 fit the buffer
// even with long exponents.
std::string colourKey(const std::vector<double>& colour) {
    char text[80];
    std::snprintf(text, sizeof text, "%.17g,%.17g,%.17g;", colour[0], colour[1], colour[2]);
    return text;
}

} // namespace

// (2, 0.5, -1) becomes (1, 0.25, 0) with factor 2. Dividing all parts by the same peak keeps the
// hue.
double colourInUnitRange(const float rgb[3], std::vector<double>& colour) {
    colour.assign(3, 0);
    double peak = 0;
    for (int k = 0; k < 3; ++k) {
        colour[size_t(k)] = std::max(0.0, double(rgb[k]));
        peak = std::max(peak, colour[size_t(k)]);
    }
    if (peak <= 1)
        return 1;
    for (double& c : colour)
        c /= peak;
    return peak;
}

GltfMaterials::GltfMaterials(tinygltf::Model& target, GltfBuffer& data,
                             std::function<GltfTextureImage(int slot)> textureOfSlot)
    : model(target), buffer(data), texture(std::move(textureOfSlot)) {}

int GltfMaterials::textureOf(int slot) {
    auto found = textures.find(slot);
    if (found != textures.end())
        return found->second;
    const GltfTextureImage image = texture ? texture(slot) : GltfTextureImage{};
    // The failure is remembered too, so an unusable slot is asked for only once.
    if (!image.png || image.png->empty())
        return textures[slot] = -1;
    if (model.samplers.empty()) {
        tinygltf::Sampler sampler;  // as the view filters: linear, repeating
        sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
        sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
        sampler.wrapS = sampler.wrapT = TINYGLTF_TEXTURE_WRAP_REPEAT;
        model.samplers.push_back(sampler);
    }
    tinygltf::Image picture;
    picture.name = image.name;
    picture.mimeType = "image/png";
    picture.bufferView = buffer.addBytes(*image.png);
    model.images.push_back(picture);
    tinygltf::Texture entry;
    // Relies on the shared sampler being the model's first.
    entry.sampler = 0;
    entry.source = int(model.images.size() - 1);
    model.textures.push_back(entry);
    return textures[slot] = int(model.textures.size() - 1);
}

int GltfMaterials::materialOf(const CapturedShape& shape, int textureIndex) {
    const CapturedMaterial& m = shape.material;
    std::vector<double> base, glow;
    // The factor is dropped here, since a base colour has no strength to carry it: diffuse (4, 2,
    // 2) and (2, 1, 1) both give (1, 0.5, 0.5).
    colourInUnitRange(m.diffuse, base);
    const double strength = colourInUnitRange(m.emission, glow);
    // The part's name is left out, so shapes of equal look share a material. The strength is
    // written with six decimals, and differences below that do not separate materials.
    const std::string key = colourKey(base) + colourKey(glow) + std::to_string(strength) + "/" +
                            std::to_string(textureIndex);
    auto found = materials.find(key);
    if (found != materials.end())
        return found->second;

    tinygltf::Material material;
    material.name = shapeName(shape);
    material.doubleSided = true;  // the view culls no faces
    material.pbrMetallicRoughness.baseColorFactor = {base[0], base[1], base[2], 1};
    material.pbrMetallicRoughness.metallicFactor = 0;
    material.pbrMetallicRoughness.roughnessFactor = 1;
    material.pbrMetallicRoughness.baseColorTexture.index = textureIndex;
    material.emissiveFactor = glow;
    // Without the extension the strength is 1, so ordinary glows need no entry. The name is listed
    // once per model however many materials use it.
    if (strength > 1) {
        tinygltf::Value::Object extension;
        extension["emissiveStrength"] = tinygltf::Value(strength);
        material.extensions[kEmissiveStrength] = tinygltf::Value(extension);
        if (std::find(model.extensionsUsed.begin(), model.extensionsUsed.end(),
                      kEmissiveStrength) == model.extensionsUsed.end())
            model.extensionsUsed.push_back(kEmissiveStrength);
    }
    model.materials.push_back(material);
    return materials[key] = int(model.materials.size() - 1);
}
