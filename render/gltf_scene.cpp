// The scene's mapping onto glTF: nodes, meshes, materials, textures, camera and
// lights, then the node animation over the frames.
#include "render/gltf_scene.h"

#include "draw/shape_mesh.h"
#include "render/gltf_animation.h"
#include "render/gltf_buffer.h"
#include "render/node_transform.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>
#include <sstream>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kEmissiveStrength = "KHR_materials_emissive_strength";
constexpr const char* kLightsPunctual = "KHR_lights_punctual";

// Matrices whose columns are orthogonal to this part of their lengths hold one
// node: OpenGL keeps its matrices in single precision, so a rigid frame deep in
// the lamp is off by some 1e-7; the Height stretch of a tipped lamp is far more.
constexpr double kShearTolerance = 1e-5;

bool holdsOneNode(const double m[16]) {
    const double a[3][3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            double dot = 0, ii = 0, jj = 0;
            for (int k = 0; k < 3; ++k) {
                dot += a[i][k] * a[j][k];
                ii += a[i][k] * a[i][k];
                jj += a[j][k] * a[j][k];
            }
            if (std::fabs(dot) > kShearTolerance * std::sqrt(ii * jj))
                return false;
        }
    return true;
}

const char* kindName(CapturedKind kind) {
    switch (kind) {
    case CapturedKind::Sphere: return "sphere";
    case CapturedKind::Box: return "box";
    case CapturedKind::Cylinder: return "cylinder";
    case CapturedKind::Triangle: return "triangle";
    case CapturedKind::OpenCone: return "open cone";
    case CapturedKind::Quad: return "quad";
    }
    return "shape";
}

// Shapes that give texture coordinates: GLU's quadrics and the floor and walls.
bool givesTexCoords(CapturedKind kind) {
    return kind == CapturedKind::Sphere || kind == CapturedKind::Cylinder ||
           kind == CapturedKind::Quad;
}

std::string numbersKey(const double* values, int count) {
    std::string key;
    char text[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "%.17g,", values[i]);
        key += text;
    }
    return key;
}

// What a shape's mesh depends on: its kind, arguments and, for a quad, its corners.
std::string geometryKey(const CapturedShape& shape, bool textured) {
    std::string key = std::string(kindName(shape.kind)) + (textured ? "+t:" : ":") +
                      numbersKey(shape.args, shape.argCount);
    for (const CapturedVertex& v : shape.quad)
        key += numbersKey(v.position, 3) + numbersKey(v.normal, 3) + numbersKey(v.texCoord, 2);
    return key;
}

bool sameShape(const CapturedShape& a, const CapturedShape& b) {
    return a.kind == b.kind && a.part == b.part && a.group == b.group &&
           geometryKey(a, false) == geometryKey(b, false);
}

ShapeBatches batchesOf(const CapturedShape& shape, const GltfTessellation& tessellation) {
    const double* a = shape.args;
    switch (shape.kind) {
    case CapturedKind::Sphere: return sphereBatches(a[0], tessellation.quadricSlices);
    case CapturedKind::Box: return boxBatches(a[0], a[1], a[2]);
    case CapturedKind::Cylinder: return cylinderBatches(a[0], a[1], a[2], tessellation.quadricSlices);
    case CapturedKind::Triangle: return triangleBatches(a);
    case CapturedKind::OpenCone:
        return openConeBatches(a[0], a[1], tessellation.coneDivisions, kOpenConeApexNormal);
    case CapturedKind::Quad: break;
    }
    VertexBatch quad{BatchMode::Quads, {}};
    for (const CapturedVertex& c : shape.quad) {
        MeshVertex v{};
        for (int k = 0; k < 3; ++k) {
            v.position[k] = float(c.position[k]);
            v.normal[k] = float(c.normal[k]);
        }
        v.texCoord[0] = float(c.texCoord[0]);
        v.texCoord[1] = float(c.texCoord[1]);
        quad.vertices.push_back(v);
    }
    return {quad};
}

// A colour of any range as a glTF colour in 0..1 and the factor above 1 it
// loses: negative parts become 0, a colour brighter than 1 is scaled to 1.
double splitColour(const float rgb[3], std::vector<double>& colour) {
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

// A rotation whose +z axis is the unit vector along z.
NodeTrs facing(const double position[3], const double zAxis[3]) {
    double z[3] = {zAxis[0], zAxis[1], zAxis[2]};
    const double size = std::sqrt(z[0] * z[0] + z[1] * z[1] + z[2] * z[2]);
    for (double& v : z)
        v = size > 0 ? v / size : 0;
    if (!(size > 0))
        z[2] = 1;
    const double up[3] = {0, std::fabs(z[1]) > 0.9 ? 0.0 : 1.0, std::fabs(z[1]) > 0.9 ? 1.0 : 0.0};
    double x[3] = {up[1] * z[2] - up[2] * z[1], up[2] * z[0] - up[0] * z[2],
                   up[0] * z[1] - up[1] * z[0]};
    const double xSize = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
    for (double& v : x)
        v /= xSize;
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2],
                         z[0] * x[1] - z[1] * x[0]};
    const double rows[3][3] = {{x[0], y[0], z[0]}, {x[1], y[1], z[1]}, {x[2], y[2], z[2]}};
    NodeTrs trs;
    std::copy(position, position + 3, trs.translation);
    quaternionOfRotation(rows, trs.rotation);
    return trs;
}

NodeTrs cameraTrs(const CapturedCamera& camera) {
    // The inverse of the rigid viewing transform: R^T and -R^T t.
    const double* v = camera.viewFromWorld;
    double world[16] = {};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            world[4 * c + r] = v[4 * r + c];
        world[12 + r] = -(v[4 * r] * v[12] + v[4 * r + 1] * v[13] + v[4 * r + 2] * v[14]);
    }
    world[15] = 1;
    return trsOfMatrix(world);
}

struct Builder {
    const GltfSceneInput& input;
    tinygltf::Model model;
    GltfBuffer buffer{model};
    std::map<std::string, int> groups;     // top node of each group
    std::map<std::string, int> materials;  // by colours and texture
    std::map<std::string, int> meshes;     // by geometry and material
    std::map<int, int> textures;           // texture of each slot, -1 when unusable
    std::vector<NodeFrames> animated;

    explicit Builder(const GltfSceneInput& in) : input(in) {}

    int addNode(const std::string& name, int parent) {
        tinygltf::Node node;
        node.name = name;
        model.nodes.push_back(node);
        const int index = int(model.nodes.size() - 1);
        if (parent >= 0)
            model.nodes[size_t(parent)].children.push_back(index);
        else
            model.scenes[0].nodes.push_back(index);
        return index;
    }

    int groupNode(const std::string& group) {
        auto found = groups.find(group);
        if (found != groups.end())
            return found->second;
        return groups[group] = addNode(group, -1);
    }

    int textureOf(int slot) {
        auto found = textures.find(slot);
        if (found != textures.end())
            return found->second;
        const GltfTextureImage image = input.texture ? input.texture(slot) : GltfTextureImage{};
        int index = -1;
        if (image.png && !image.png->empty()) {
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
            tinygltf::Texture texture;
            texture.sampler = 0;
            texture.source = int(model.images.size() - 1);
            model.textures.push_back(texture);
            index = int(model.textures.size() - 1);
        }
        return textures[slot] = index;
    }

    int materialOf(const CapturedShape& shape, int texture) {
        const CapturedMaterial& m = shape.material;
        std::vector<double> base, glow;
        splitColour(m.diffuse, base);
        const double strength = splitColour(m.emission, glow);
        for (double& c : base)
            c = std::min(c, 1.0);
        const std::string key =
            numbersKey(base.data(), 3) + numbersKey(glow.data(), 3) + std::to_string(strength) +
            "/" + std::to_string(texture);
        auto found = materials.find(key);
        if (found != materials.end())
            return found->second;

        tinygltf::Material material;
        material.name = shape.part.empty() ? kindName(shape.kind) : shape.part;
        material.doubleSided = true;  // the view culls no faces
        material.pbrMetallicRoughness.baseColorFactor = {base[0], base[1], base[2], 1};
        material.pbrMetallicRoughness.metallicFactor = 0;
        material.pbrMetallicRoughness.roughnessFactor = 1;
        material.pbrMetallicRoughness.baseColorTexture.index = texture;
        material.emissiveFactor = glow;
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

    // The mesh of the shape as it draws, -1 when it covers no area.
    int meshOf(const CapturedShape& shape) {
        const int texture =
            givesTexCoords(shape.kind) && shape.texture >= 0 ? textureOf(shape.texture) : -1;
        const bool textured = texture >= 0;
        const int material = materialOf(shape, texture);
        const std::string geometry = geometryKey(shape, textured);
        const std::string key = geometry + "/" + std::to_string(material);
        auto found = meshes.find(key);
        if (found != meshes.end())
            return found->second;

        tinygltf::Primitive primitive;
        if (!addGeometry(shape, textured, primitive))
            return meshes[key] = -1;
        primitive.material = material;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        tinygltf::Mesh mesh;
        mesh.name = shape.part.empty() ? kindName(shape.kind) : shape.part;
        mesh.primitives.push_back(primitive);
        model.meshes.push_back(mesh);
        return meshes[key] = int(model.meshes.size() - 1);
    }

    // The accessors of a geometry, shared by every mesh of it; false for no triangles.
    std::map<std::string, tinygltf::Primitive> geometries;
    bool addGeometry(const CapturedShape& shape, bool textured, tinygltf::Primitive& primitive) {
        const std::string key = geometryKey(shape, textured);
        auto found = geometries.find(key);
        if (found != geometries.end()) {
            primitive = found->second;
            return !primitive.attributes.empty();
        }
        const ShapeMesh mesh = meshFromBatches(batchesOf(shape, input.tessellation));
        if (!mesh.indices.empty()) {
            std::vector<float> positions, normals, texCoords;
            for (const MeshVertex& v : mesh.vertices) {
                positions.insert(positions.end(), v.position, v.position + 3);
                normals.insert(normals.end(), v.normal, v.normal + 3);
                // The images are stored upright: OpenGL's first row, t = 0, is their last.
                texCoords.insert(texCoords.end(), {v.texCoord[0], 1 - v.texCoord[1]});
            }
            primitive.attributes["POSITION"] = buffer.addFloats(positions, 3, true);
            primitive.attributes["NORMAL"] = buffer.addFloats(normals, 3, true);
            if (textured)
                primitive.attributes["TEXCOORD_0"] = buffer.addFloats(texCoords, 2, true);
            primitive.indices = buffer.addIndices(mesh.indices);
        }
        geometries[key] = primitive;
        return !primitive.attributes.empty();
    }

    void addShape(size_t index) {
        const CapturedShape& shape = input.frames.front().shapes[index];
        const std::string name = shape.part.empty() ? kindName(shape.kind) : shape.part;
        bool split = false;
        for (const SceneCapture& frame : input.frames)
            split = split || !holdsOneNode(frame.shapes[index].worldFromShape);

        const int parent = groupNode(shape.group.empty() ? "room" : shape.group);
        const int outer = addNode(name, parent);
        const int holder = split ? addNode(name + " shape", outer) : outer;
        model.nodes[size_t(holder)].mesh = meshOf(shape);

        NodeFrames outerFrames{outer, {}}, holderFrames{holder, {}};
        for (const SceneCapture& frame : input.frames) {
            const double* m = frame.shapes[index].worldFromShape;
            if (split) {
                const NodeSplit parts = splitMatrix(m);
                outerFrames.frames.push_back(parts.parent);
                holderFrames.frames.push_back(parts.child);
            } else {
                outerFrames.frames.push_back(trsOfMatrix(m));
            }
        }
        animated.push_back(outerFrames);
        if (split)
            animated.push_back(holderFrames);
    }

    void addCamera() {
        const CapturedCamera& first = input.frames.front().camera;
        tinygltf::Camera camera;
        camera.name = "view";
        camera.type = "perspective";
        camera.perspective.aspectRatio = first.aspectRatio;
        camera.perspective.yfov = first.yFovDegrees * kPi / 180;
        camera.perspective.znear = first.zNear;
        camera.perspective.zfar = first.zFar;
        model.cameras.push_back(camera);
        const int node = addNode("camera", -1);
        model.nodes[size_t(node)].camera = int(model.cameras.size() - 1);
        NodeFrames frames{node, {}};
        for (const SceneCapture& frame : input.frames)
            frames.frames.push_back(cameraTrs(frame.camera));
        animated.push_back(frames);
    }

    void addLight(size_t index) {
        const CapturedLight& first = input.frames.front().lights[index];
        const bool spot = first.kind == CapturedLightKind::Spot;
        tinygltf::Light light;
        light.name = spot ? "spot light" : "light " + std::to_string(index);
        light.type = spot ? "spot" : "directional";
        light.intensity = splitColour(first.diffuse, light.color);
        if (spot) {
            // The cutoff is the outer cone; OpenGL's exponent 10 falls off much as
            // glTF's blend from the axis (inner cone 0) to the cutoff does.
            light.spot.outerConeAngle = std::min(first.cutoffDegrees, 90.0) * kPi / 180;
            light.spot.innerConeAngle = 0;
        }
        model.lights.push_back(light);
        const int node = addNode(light.name, -1);
        tinygltf::Value::Object extension;
        extension["light"] = tinygltf::Value(int(model.lights.size() - 1));
        model.nodes[size_t(node)].extensions[kLightsPunctual] = tinygltf::Value(extension);

        NodeFrames frames{node, {}};
        for (const SceneCapture& frame : input.frames) {
            const CapturedLight& l = frame.lights[index];
            const double origin[3] = {0, 0, 0};
            if (spot) {
                // A spot light shines along its node's -z.
                const double back[3] = {-l.direction[0], -l.direction[1], -l.direction[2]};
                frames.frames.push_back(facing(l.position, back));
            } else {
                // position is the direction toward the light: the node's +z.
                frames.frames.push_back(facing(origin, l.position));
            }
        }
        animated.push_back(frames);
    }
};

// The frame that draws other shapes or lights than the first, or -1.
int firstDifferentFrame(const std::vector<SceneCapture>& frames) {
    const SceneCapture& first = frames.front();
    for (size_t f = 1; f < frames.size(); ++f) {
        const SceneCapture& frame = frames[f];
        if (frame.shapes.size() != first.shapes.size() ||
            frame.lights.size() != first.lights.size())
            return int(f);
        for (size_t i = 0; i < first.shapes.size(); ++i)
            if (!sameShape(first.shapes[i], frame.shapes[i]))
                return int(f);
        for (size_t i = 0; i < first.lights.size(); ++i)
            if (first.lights[i].kind != frame.lights[i].kind)
                return int(f);
    }
    return -1;
}

bool serialise(const tinygltf::Model& model, std::vector<unsigned char>& glb, std::string* error) {
    std::ostringstream stream;
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&model, stream, false, true)) {
        *error = "the glTF library could not write the scene";
        return false;
    }
    const std::string bytes = stream.str();
    glb.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace

bool buildGlb(const GltfSceneInput& input, std::vector<unsigned char>& glb, std::string* error) {
    if (input.frames.empty()) {
        *error = "no frame was drawn";
        return false;
    }
    const int different = firstDifferentFrame(input.frames);
    if (different >= 0) {
        *error = "frame " + std::to_string(input.firstFrame + different) +
                 " draws other shapes than frame " + std::to_string(input.firstFrame) +
                 ", and an animated file keeps its meshes; put # in the --gltf name for a "
                 "file per frame";
        return false;
    }
    try {
        Builder builder(input);
        tinygltf::Model& model = builder.model;
        model.asset.version = "2.0";
        model.asset.generator = input.generator;
        model.scenes.emplace_back();
        model.defaultScene = 0;
        builder.groupNode("room");
        builder.groupNode("lamp");
        for (size_t i = 0; i < input.frames.front().shapes.size(); ++i)
            builder.addShape(i);
        builder.addCamera();
        for (size_t i = 0; i < input.frames.front().lights.size(); ++i)
            builder.addLight(i);
        const int last = input.firstFrame + int(input.frames.size()) - 1;
        addNodeAnimation(model, builder.buffer, builder.animated, input.firstFrame,
                         "frames " + std::to_string(input.firstFrame) + " to " +
                             std::to_string(last));
        return serialise(model, glb, error);
    } catch (const std::bad_alloc&) {
        *error = "not enough memory for the glTF scene";
        return false;
    }
}
