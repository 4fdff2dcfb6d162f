// Channels and samplers of the node animation, over one shared key-time accessor.
#include "render/gltf_animation.h"

#include <algorithm>

namespace {

// Sets each node's static pose from its first frame, then turns the changing keys into samplers
// and channels that share one accessor of key times. addNodeAnimation passes over the nodes three
// times: for poses and the longest frame count, for the size to reserve, and for the channels. The
// last pass releases keys as it goes, so whatever needs them has to come before it.
const char* pathName(NodePath path) {
    switch (path) {
    case NodePath::Translation: return "translation";
    case NodePath::Rotation: return "rotation";
    case NodePath::Scale: return "scale";
    }
    return "";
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
    // Parts at their defaults stay empty after the clearing, so a repeated call leaves no old
    // value behind.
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
        if (node.keys->frameCount() > 0)
            setNodeTrs(model.nodes[size_t(node.node)], node.keys->first());
        frameCount = std::max(frameCount, node.keys->frameCount());
    }
    if (frameCount < 2)
        return;

    // The keys go into the buffer in one piece of memory, each node's freed after.
    size_t bytes = frameCount * sizeof(float);
    for (const NodeFrames& node : nodes)
        for (NodePath path : {NodePath::Translation, NodePath::Rotation, NodePath::Scale})
            bytes += node.keys->changingKeyFloats(path) * sizeof(float);
    // The 4 spare bytes cover the padding before the first view, at most 3; float views need none
    // between them.
    buffer.reserve(bytes + 4);

    tinygltf::Animation animation;
    animation.name = name;
    int times = -1;  // made on the first channel
    for (const NodeFrames& node : nodes) {
        // The samplers share one list of times, so a node with fewer frames keeps only its static
        // pose.
        if (node.keys->frameCount() != frameCount)
            continue;
        for (NodePath path : {NodePath::Translation, NodePath::Rotation, NodePath::Scale}) {
            if (node.keys->changingKeyFloats(path) == 0)
                continue;
            const std::vector<float> values = node.keys->changingKeys(path);
            if (times < 0) {
                std::vector<float> keys;
                // Each time is divided out in double from its frame number, so rounding does not
                // add up: with firstFrame 80 the keys are 2.0, 2.025, 2.05.
                for (size_t k = 0; k < frameCount; ++k)
                    keys.push_back(float((firstFrame + double(k)) / kFramesPerSecond));
                times = buffer.addFloats(keys, 1, false);
            }
            tinygltf::AnimationSampler sampler;
            sampler.input = times;
            sampler.output = buffer.addFloats(values, keyWidth(path), false);
            sampler.interpolation = "LINEAR";
            animation.samplers.push_back(sampler);
            tinygltf::AnimationChannel channel;
            channel.sampler = int(animation.samplers.size() - 1);
            channel.target_node = node.node;
            channel.target_path = pathName(path);
            animation.channels.push_back(channel);
        }
        node.keys->release();  // so the keys and their copy are not both whole in memory
    }
    // When nothing changes, times was never made either, so the model gains no accessor and no
    // empty animation.
    if (!animation.channels.empty())
        model.animations.push_back(animation);
}
