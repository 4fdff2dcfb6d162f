// The scene's mapping onto glTF: nodes, meshes, materials, textures, camera and
// lights, then the node animation over the frames.
#include "export/gltf/gltf_scene.h"

#include "common/vector_math.h"
#include "export/gltf/gltf_animation.h"
#include "export/gltf/gltf_buffer.h"
#include "export/gltf/gltf_materials.h"
#include "export/gltf/gltf_meshes.h"
#include "export/gltf/node_transform.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <new>

namespace {

constexpr const char* kLightsPunctual = "KHR_lights_punctual";

struct Builder {
    GltfSceneInput& input;
    tinygltf::Model& model;
    GltfBuffer buffer{model};
    GltfMaterials materials{model, buffer, input.texture};
    GltfMeshes meshes{model, buffer, input.tessellation};
    std::map<std::string, int> groups;  // top node of each group
    std::vector<NodeFrames> animated;

    Builder(GltfSceneInput& in, tinygltf::Model& out) : input(in), model(out) {}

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

    // The mesh of the shape as it draws, textured where it gives texture coordinates.
    int meshOf(const CapturedShape& shape) {
        const int texture =
            givesTexCoords(shape.kind) && shape.texture >= 0 ? materials.textureOf(shape.texture) : -1;
        return meshes.meshOf(shape, texture >= 0, materials.materialOf(shape, texture));
    }

    void addShape(size_t index) {
        const CapturedShape& shape = input.frames.first().shapes[index];
        ShapeKeys& keys = input.frames.shapes()[index];
        const std::string name = shapeName(shape);
        const int parent = groupNode(shape.group.empty() ? "room" : shape.group);
        const int outer = addNode(name, parent);
        const int holder = keys.split ? addNode(name + " shape", outer) : outer;
        model.nodes[size_t(holder)].mesh = meshOf(shape);
        if (keys.split) {
            animated.push_back({outer, &keys.parent});
            animated.push_back({holder, &keys.child});
        } else {
            animated.push_back({outer, &keys.whole});
        }
    }

    void addCamera() {
        const CapturedCamera& first = input.frames.first().camera;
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
        animated.push_back({node, &input.frames.camera()});
    }

    double spotReach(const CapturedLight& light) const {
        if (!input.spotReach)
            return 1;
        const double reach = input.spotReach(light.position, light.direction);
        return std::isfinite(reach) && reach > 0 ? reach : 1;
    }

    void addLight(size_t index) {
        const CapturedLight& first = input.frames.first().lights[index];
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

        animated.push_back({node, &input.frames.lights()[index]});
    }
};

} // namespace

bool buildGltfModel(GltfSceneInput& input, tinygltf::Model& model, std::string& error) {
    GltfFrameRecord& frames = input.frames;
    if (frames.frameCount() == 0) {
        error = "no frame was drawn";
        return false;
    }
    if (frames.firstDifferentFrame() >= 0) {
        error = "frame " + std::to_string(input.firstFrame + frames.firstDifferentFrame()) +
                " draws other shapes than frame " + std::to_string(input.firstFrame) +
                ", and an animated file keeps its meshes; put # in the --gltf name for a "
                "file per frame";
        return false;
    }
    try {
        model = tinygltf::Model();
        Builder builder(input, model);
        model.asset.version = "2.0";
        model.asset.generator = input.generator;
        model.scenes.emplace_back();
        model.defaultScene = 0;
        builder.groupNode("room");
        builder.groupNode("lamp");
        for (size_t i = 0; i < frames.first().shapes.size(); ++i)
            builder.addShape(i);
        builder.addCamera();
        for (size_t i = 0; i < frames.first().lights.size(); ++i)
            builder.addLight(i);
        const int last = input.firstFrame + int(frames.frameCount()) - 1;
        addNodeAnimation(model, builder.buffer, builder.animated, input.firstFrame,
                         "frames " + std::to_string(input.firstFrame) + " to " +
                             std::to_string(last));
        return true;
    } catch (const std::bad_alloc&) {
        error = "not enough memory for the glTF scene";
        return false;
    }
}
