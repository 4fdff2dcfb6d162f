// Channels and samplers of the node animation, over one shared key-time accessor.
#include "export/gltf/gltf_animation.h"

#include <algorithm>

namespace {

// Turns the nodes' per-frame transforms into one glTF animation. Each node with frames first gets
// its opening frame as its resting pose; then translation, rotation and scale are flattened to
// floats one path at a time, and only a path whose values change becomes a sampler and channel.
// All samplers share one accessor of key times, so only nodes with the full frame count are
// animated.
enum class Path { Translation, Rotation, Scale };

const char* pathName(Path path) {
    switch (path) {
    case Path::Translation: return "translation";
    case Path::Rotation: return "rotation";
    case Path::Scale: return "scale";
    }
    return "";
}

// The path's values of every frame as stored (floats); rotations keep the sign
// nearest the previous key's, so that a blend between keys takes the short way.
std::vector<float> pathValues(const std::vector<NodeTrs>& frames, Path path) {
    std::vector<float> values;
    // Starting from the identity makes the first key's w non-negative. A quaternion and its
    // negative are the same rotation: (0, 0, -0.6, -0.8) has a dot product of -0.8 with the
    // identity and is stored as (0, 0, 0.6, 0.8).
    double previous[4] = {0, 0, 0, 1};
    for (const NodeTrs& trs : frames) {
        if (path == Path::Rotation) {
            const double* q = trs.rotation;
            const double along = q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2] +
                                 q[3] * previous[3];
            const double sign = along < 0 ? -1 : 1;
            for (int k = 0; k < 4; ++k) {
                // Keeps the key as stored, sign included, so the next one is compared with what a
                // player will really blend from.
                previous[k] = sign * q[k];
                values.push_back(float(previous[k]));
            }
            continue;
        }
        const double* v = path == Path::Translation ? trs.translation : trs.scale;
        values.insert(values.end(), {float(v[0]), float(v[1]), float(v[2])});
    }
    return values;
}

// Compares every key with the first, component by component: with 3 components, value 7 is checked
// against value 1. The test is exact but on floats, so a change lost in rounding counts as none.
bool changes(const std::vector<float>& values, int components) {
    for (size_t i = size_t(components); i < values.size(); ++i)
        if (values[i] != values[i % size_t(components)])
            return true;
    return false;
}

bool isDefault(const double* values, const double* defaults, int count) {
    for (int k = 0; k < count; ++k)
        if (values[k] != defaults[k])
            return false;
    return true;
}

} // namespace

void setNodeTrs(tinygltf::Node& node, const NodeTrs& trs) {
    static const NodeTrs identity;
    // Cleared first so a value from an earlier call cannot survive; glTF reads an absent property
    // as its default.
    node.translation.clear();
    node.rotation.clear();
    node.scale.clear();
    if (!isDefault(trs.translation, identity.translation, 3))
        node.translation.assign(trs.translation, trs.translation + 3);
    if (!isDefault(trs.rotation, identity.rotation, 4))
        node.rotation.assign(trs.rotation, trs.rotation + 4);
    if (!isDefault(trs.scale, identity.scale, 3))
        node.scale.assign(trs.scale, trs.scale + 3);
}

void addNodeAnimation(tinygltf::Model& model, GltfBuffer& buffer,
                      const std::vector<NodeFrames>& nodes, int firstFrame,
                      const std::string& name) {
    size_t frameCount = 0;
    for (const NodeFrames& node : nodes) {
        // Done before the frame count is checked, so a single frame still poses the nodes although
        // it makes no animation.
        if (!node.frames.empty())
            setNodeTrs(model.nodes[size_t(node.node)], node.frames.front());
        frameCount = std::max(frameCount, node.frames.size());
    }
    if (frameCount < 2)
        return;

    tinygltf::Animation animation;
    animation.name = name;
    int times = -1;  // made on the first channel
    for (const NodeFrames& node : nodes) {
        // A sampler needs as many values as key times, so a shorter node cannot use the shared
        // times and keeps its first pose.
        if (node.frames.size() != frameCount)
            continue;
        for (Path path : {Path::Translation, Path::Rotation, Path::Scale}) {
            const int components = path == Path::Rotation ? 4 : 3;
            const std::vector<float> values = pathValues(node.frames, path);
            // The resting pose already holds a constant value.
            if (!changes(values, components))
                continue;
            if (times < 0) {
                // Times count from firstFrame, not from zero: at 25 frames a second, firstFrame 50
                // would give 2.0, 2.04 and so on.
                std::vector<float> keys;
                for (size_t k = 0; k < frameCount; ++k)
                    keys.push_back(float((firstFrame + double(k)) / kAnimationFramesPerSecond));
                times = buffer.addFloats(keys, 1, false);
            }
            tinygltf::AnimationSampler sampler;
            sampler.input = times;
            sampler.output = buffer.addFloats(values, components, false);
            sampler.interpolation = "LINEAR";
            animation.samplers.push_back(sampler);
            tinygltf::AnimationChannel channel;
            channel.sampler = int(animation.samplers.size() - 1);
            channel.target_node = node.node;
            channel.target_path = pathName(path);
            animation.channels.push_back(channel);
        }
    }
    // glTF does not allow an animation without channels.
    if (!animation.channels.empty())
        model.animations.push_back(animation);
}
