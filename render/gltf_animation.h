// Node transforms that change from frame to frame, as one glTF animation: frame
// k of a sequence keyed at k/40 s (the animation timer's rate), one channel for
// each translation, rotation or scale that changes, so that at each key time
// every node's transform is exactly that of its frame.
#pragma once

#include "render/gltf_buffer.h"
#include "render/gltf_node_keys.h"

#include <string>
#include <vector>

constexpr double kFramesPerSecond = 40;

struct NodeFrames {
    int node;        // index in the model
    NodeKeys* keys;  // its transform in every frame
};

// Sets each node's own transform to its first frame's and, when there is more
// than one frame and something changes, adds the animation named name with its
// keys at (firstFrame + k) / 40 s. Linear keys: between frames a viewer blends.
// Each node's keys are released once they are in the buffer.
void addNodeAnimation(tinygltf::Model& model, GltfBuffer& buffer,
                      const std::vector<NodeFrames>& nodes, int firstFrame,
                      const std::string& name);

// Sets a node's own translation, rotation and scale, leaving out those at their defaults.
void setNodeTrs(tinygltf::Node& node, const NodeTrs& trs);
