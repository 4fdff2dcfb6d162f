// Keyframes: the scene's values at chosen frames and the values in between.
// Smooth is a monotone cubic (Fritsch-Carlson tangents by Fritsch-Butland's
// weighted harmonic mean, flat at the first and last key): C1, and between two
// keys it never leaves their range. Pure arithmetic.
#pragma once

#include "render/sequence/value_kind.h"

#include <vector>

enum class Interpolation { Linear, Smooth };

// One value of one channel at a frame.
struct KeyPoint {
    double frame;
    double value;
};

// The channel's value at frame from its keys (frames strictly increasing, at
// least one key). Before the first key the first holds, after the last the
// last, and at a key's frame its value is given exactly. Angles (radians) go
// the shorter way round from each key to the next; steps take the value of the
// last key at or before frame.
double keyedValue(const std::vector<KeyPoint>& keys, ValueKind kind, Interpolation interpolation,
                  double frame);

// All values of the scene at one frame of a sequence.
struct SceneKey {
    int frame;
    SceneValues values;
};

// Every value at frame, each interpolated over its keys (sorted by frame, at least one).
SceneValues keyedValues(const std::vector<SceneKey>& keys, Interpolation interpolation, int frame);
