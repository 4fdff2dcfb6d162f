// One node's transforms over the frames of an animated file, kept as the file
// stores them: per translation, rotation and scale the float keys of every
// frame once it changes, and until then only the first frame's, so that a part
// that stands still costs nothing per frame.
#pragma once

#include "render/node_transform.h"

#include <cstddef>
#include <memory>
#include <vector>

enum class NodePath { Translation, Rotation, Scale };

class NodeKeys {
public:
    // Appends the next frame's transform.
    void add(const NodeTrs& trs);

    size_t frameCount() const { return frames; }
    // The first frame's transform, as the node's own (zero before any frame).
    const NodeTrs& first() const { return firstTrs; }

    // The path's key of every frame (3 or 4 floats each), or empty when every
    // frame stores the first frame's. Rotations keep the sign nearest the
    // previous key's, so that a blend between keys takes the short way.
    std::vector<float> changingKeys(NodePath path) const;
    // The float count of changingKeys, without making them.
    size_t changingKeyFloats(NodePath path) const { return paths[int(path)].count; }

    // Gives the memory of the keys back, once they are in the file's buffer.
    void release();

private:
    // Keys are stored in blocks of pages mapped for them (256 kB, used as they
    // fill): growing copies nothing, and released keys go back to the system at once.
    static constexpr size_t kBlockFloats = 65536;
    struct BlockUnmapper {
        void operator()(float* block) const;
    };
    using Block = std::unique_ptr<float[], BlockUnmapper>;
    static Block newBlock();

    struct PathKeys {
        float first[4] = {};
        size_t count = 0;  // floats stored, from the first change on
        std::vector<Block> blocks;
    };

    void addKey(NodePath path, const float* key);
    static void append(PathKeys& stored, const float* values, int count);

    NodeTrs firstTrs;
    size_t frames = 0;
    PathKeys paths[3];
    double previousRotation[4] = {0, 0, 0, 1};
};

// The float count of one key of the path: 4 for a rotation, else 3.
int keyWidth(NodePath path);
