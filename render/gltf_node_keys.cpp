// Float keys per path, stored from the frame where the path first changes.
#include "render/gltf_node_keys.h"

#include <algorithm>

int keyWidth(NodePath path) { return path == NodePath::Rotation ? 4 : 3; }

void NodeKeys::add(const NodeTrs& trs) {
    if (frames == 0)
        firstTrs = trs;
    const double* q = trs.rotation;
    const double* previous = previousRotation;
    const double along =
        q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2] + q[3] * previous[3];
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

void NodeKeys::addKey(NodePath path, const float* key) {
    PathKeys& stored = paths[int(path)];
    const int width = keyWidth(path);
    if (frames == 0) {
        std::copy(key, key + width, stored.first);
        return;
    }
    if (stored.keys.empty()) {
        if (std::equal(key, key + width, stored.first))
            return;
        // The first change: every frame so far stored the first frame's key.
        stored.keys.reserve(frames * 2 * size_t(width));
        for (size_t f = 0; f < frames; ++f)
            stored.keys.insert(stored.keys.end(), stored.first, stored.first + width);
    }
    stored.keys.insert(stored.keys.end(), key, key + width);
}

const std::vector<float>& NodeKeys::changingKeys(NodePath path) const {
    return paths[int(path)].keys;
}

void NodeKeys::release() {
    for (PathKeys& stored : paths)
        std::vector<float>().swap(stored.keys);
}
