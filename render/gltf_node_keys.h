// One node's transforms over the frames of an animated file, kept as the file
// stores them: per translation, rotation and scale the float keys of every
// frame once it changes, and until then only the first frame's, so that a part
// that stands still costs nothing per frame.
#pragma once

#include "render/node_transform.h"

#include <cstddef>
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
    const std::vector<float>& changingKeys(NodePath path) const;

    // Gives the memory of the keys back, once they are in the file's buffer.
    void release();

private:
    struct PathKeys {
        float first[4] = {};
        std::vector<float> keys;  // of every frame, filled from the first change on
    };

    void addKey(NodePath path, const float* key);

    NodeTrs firstTrs;
    size_t frames = 0;
    PathKeys paths[3];
    double previousRotation[4] = {0, 0, 0, 1};
};

// The float count of one key of the path: 4 for a rotation, else 3.
int keyWidth(NodePath path);
