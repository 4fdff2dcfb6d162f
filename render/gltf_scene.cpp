// The scene's mapping onto glTF: nodes, meshes, materials, textures, camera and
// lights, then the node animation over the frames.
#include "render/gltf_scene.h"

#include "render/gltf_animation.h"
#include "render/gltf_buffer.h"
#include "render/gltf_materials.h"
#include "render/gltf_meshes.h"
#include "render/node_transform.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <sstream>

namespace {

// Turns captured frames into a tinygltf model and, through buildGlb, into the bytes of a .glb.
// buildGltfModel first turns away a record with no frame or with differing shapes, then has a
// Builder make the nodes, meshes, camera and lights from the first frame. Shape, camera and light
// nodes are also listed in animated with pointers to their keys in the input, and addNodeAnimation
// takes that list once it is complete. The input must therefore stay in place until the build
// ends.
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kLightsPunctual = "KHR_lights_punctual";

// Matrices whose columns are orthogonal to this part of their lengths hold one
// node: OpenGL keeps its matrices in single precision, so a rigid frame deep in
// the lamp is off by some 1e-7; the Height stretch of a tipped lamp is far more.
constexpr double kShearTolerance = 1e-5;

bool holdsOneNode(const double m[16]) { return isTrsMatrix(m, kShearTolerance); }

bool sameShape(const CapturedShape& a, const CapturedShape& b) {
    return a.kind == b.kind && a.part == b.part && a.group == b.group &&
           shapeGeometryKey(a) == shapeGeometryKey(b);
}

// A node at position whose +z axis points along zAxis.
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
    GltfMaterials materials{model, buffer, input.texture};
    GltfMeshes meshes{model, buffer, input.tessellation};
    std::map<std::string, int> groups;  // top node of each group
    std::vector<NodeFrames> animated;

    explicit Builder(const GltfSceneInput& in) : input(in) {}

    // Returns an index, not a reference, since a later push_back may move the nodes. A negative
    // parent hangs the node on scene 0, which must already exist.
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

    // Creates the group's top node on first use and finds it again by name, so that shapes of one
    // group share one parent.
    int groupNode(const std::string& group) {
        auto found = groups.find(group);
        if (found != groups.end())
            return found->second;
        return groups[group] = addNode(group, -1);
    }

    // The mesh of the shape as it draws, textured where it gives texture coordinates.
    int meshOf(const CapturedShape& shape) {
        // The texture stays at -1 for a shape without texture coordinates or with a negative slot,
        // and its image is then not asked for here.
        const int texture =
            givesTexCoords(shape.kind) && shape.texture >= 0 ? materials.textureOf(shape.texture) : -1;
        return meshes.meshOf(shape, texture >= 0, materials.materialOf(shape, texture));
    }

    void addShape(size_t index) {
        const CapturedShape& shape = input.frames.front().shapes[index];
        const std::string name = shapeName(shape);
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

    // The result is finite and above 0: an unset function, or a reach that is NaN, infinite, zero
    // or negative, gives 1, which leaves the intensity unchanged when squared.
    double spotReach(const CapturedLight& light) const {
        if (!input.spotReach)
            return 1;
        const double reach = input.spotReach(light.position, light.direction);
        return std::isfinite(reach) && reach > 0 ? reach : 1;
    }

    void addLight(size_t index) {
        const CapturedLight& first = input.frames.front().lights[index];
        const bool spot = first.kind == CapturedLightKind::Spot;
        tinygltf::Light light;
        light.name = spot ? "spot light" : "light " + std::to_string(index);
        light.type = spot ? "spot" : "directional";
        light.intensity = colourInUnitRange(first.diffuse, light.color);
        if (spot) {
            // The view's spot light does not fade with distance, glTF's does: at the
            // surface it points at, intensity / reach^2 is the view's strength.
            // Files animate transforms only, so the first frame's reach holds.
            const double reach = spotReach(first);
            light.intensity *= reach * reach;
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
