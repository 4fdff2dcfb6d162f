// Float keys per path, stored from the frame where the path first changes.
#include "render/gltf_node_keys.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>

// Collects a node's transforms frame by frame into separate float streams for translation,
// rotation and scale. add passes three keys to addKey, which stores nothing until a path departs
// from its first key and then backfills the earlier frames, so that a stream holds one key per
// frame. changingKeys joins a stream's blocks into one vector, and release unmaps them. frames
// goes up only after the three addKey calls, as addKey reads it as the number of earlier frames.
int keyWidth(NodePath path) { return path == NodePath::Rotation ? 4 : 3; }

void NodeKeys::add(const NodeTrs& trs) {
    if (frames == 0)
        firstTrs = trs;
    const double* q = trs.rotation;
    const double* previous = previousRotation;
    const double along =
        q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2] + q[3] * previous[3];
    // q and -q are the same rotation: after (0, 0, 0, 1), a q of (0, 0, 0, -1) is flipped and so
    // counts as unchanged in addKey.
    const double sign = along < 0 ? -1 : 1;
    float rotation[4];
    for (int k = 0; k < 4; ++k) {
        previousRotation[k] = sign * q[k];
        rotation[k] = float(previousRotation[k]);
    }
    const float translation[3] = {float(trs.translation[0]), float(trs.translation[1]),
                                  float(trs.translation[2])};
    const float scale[3] = {float(trs.scale[0]), float(trs.scale[1]), float(trs.scale[2])};
    addKey(NodePath::Translation, translation);
    addKey(NodePath::Rotation, rotation);
    addKey(NodePath::Scale, scale);
    ++frames;
}

void NodeKeys::BlockUnmapper::operator()(float* block) const {
    munmap(block, kBlockFloats * sizeof(float));
}

NodeKeys::Block NodeKeys::newBlock() {
    void* pages = mmap(nullptr, kBlockFloats * sizeof(float), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return Block(static_cast<float*>(pages));
}

void NodeKeys::append(PathKeys& stored, const float* values, int count) {
    // Floats go in singly because a key of 3 can straddle two blocks: 65536 = 3 x 21845 + 1.
    for (int k = 0; k < count; ++k) {
        if (stored.count % kBlockFloats == 0)
            stored.blocks.push_back(newBlock());
        stored.blocks.back()[stored.count % kBlockFloats] = values[k];
        ++stored.count;
    }
}

void NodeKeys::addKey(NodePath path, const float* key) {
    PathKeys& stored = paths[int(path)];
    const int width = keyWidth(path);
    if (frames == 0) {
        std::copy(key, key + width, stored.first);
        return;
    }
    // A count of 0 marks a path still at its first key. A translation first changing at frame 3
    // gets 9 backfilled floats, then its own 3.
    if (stored.count == 0) {
        if (std::equal(key, key + width, stored.first))
            return;
        // The first change: every frame so far stored the first frame's key.
        for (size_t f = 0; f < frames; ++f)
            append(stored, stored.first, width);
    }
    append(stored, key, width);
}

std::vector<float> NodeKeys::changingKeys(NodePath path) const {
    const PathKeys& stored = paths[int(path)];
    std::vector<float> keys;
    keys.reserve(stored.count);
    for (size_t b = 0; b < stored.blocks.size(); ++b) {
        // The last block may be part full: of 70000 floats, block 1 holds 4464.
        const size_t size = std::min(kBlockFloats, stored.count - b * kBlockFloats);
        keys.insert(keys.end(), stored.blocks[b].get(), stored.blocks[b].get() + size);
    }
    return keys;
}

void NodeKeys::release() {
    for (PathKeys& stored : paths) {
        stored.count = 0;
        std::vector<Block>().swap(stored.blocks);
    }
}
