// Linear and monotone cubic interpolation, unwrapped angles and steps.
#include "render/sequence/keyframes.h"

#include "common/vector_math.h"

#include <cmath>

namespace {

// The turn from a to b taken the shorter way, within (-pi, pi].
double shorterTurn(double a, double b) {
    double turn = std::fmod(b - a, kTwoPi);
    if (turn > kPi)
        turn -= kTwoPi;
    else if (turn <= -kPi)
        turn += kTwoPi;
    return turn;
}

// The slope of the curve at key k: zero at the ends and where the curve turns,
// else the weighted harmonic mean of the neighbouring secants, which keeps
// each piece within its keys' values.
double tangentAt(const std::vector<KeyPoint>& keys, size_t k) {
    if (k == 0 || k + 1 == keys.size())
        return 0;
    const double h0 = keys[k].frame - keys[k - 1].frame;
    const double h1 = keys[k + 1].frame - keys[k].frame;
    const double d0 = (keys[k].value - keys[k - 1].value) / h0;
    const double d1 = (keys[k + 1].value - keys[k].value) / h1;
    if (d0 * d1 <= 0)
        return 0;
    const double w0 = 2 * h1 + h0, w1 = h1 + 2 * h0;
    return (w0 + w1) / (w0 / d0 + w1 / d1);
}

// The piece between keys k and k+1 at frame.
double pieceValue(const std::vector<KeyPoint>& keys, size_t k, Interpolation interpolation,
                  double frame) {
    const KeyPoint& a = keys[k];
    const KeyPoint& b = keys[k + 1];
    // Both ends' slopes are 0 then: a value that does not change stays exactly itself.
    if (a.value == b.value)
        return a.value;
    const double h = b.frame - a.frame;
    const double t = (frame - a.frame) / h;
    if (interpolation == Interpolation::Linear)
        return a.value + (b.value - a.value) * t;
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * a.value + (t3 - 2 * t2 + t) * h * tangentAt(keys, k) +
           (-2 * t3 + 3 * t2) * b.value + (t3 - t2) * h * tangentAt(keys, k + 1);
}

// The keys' angles made continuous: each key turned the shorter way from the one before.
std::vector<KeyPoint> unwrapped(const std::vector<KeyPoint>& keys) {
    std::vector<KeyPoint> result = keys;
    for (size_t k = 1; k < result.size(); ++k)
        result[k].value = result[k - 1].value + shorterTurn(keys[k - 1].value, keys[k].value);
    return result;
}

}  // namespace

double keyedValue(const std::vector<KeyPoint>& keys, ValueKind kind, Interpolation interpolation,
                  double frame) {
    // The last key at or before frame (the first before it).
    size_t k = 0;
    while (k + 1 < keys.size() && keys[k + 1].frame <= frame)
        ++k;
    if (frame <= keys[k].frame || k + 1 == keys.size() || kind == ValueKind::Step)
        return keys[k].value;
    if (kind == ValueKind::Level)
        return pieceValue(keys, k, interpolation, frame);
    // The piece is taken near key k's own value, so it leaves key k without a jump.
    const std::vector<KeyPoint> turns = unwrapped(keys);
    return pieceValue(turns, k, interpolation, frame) - (turns[k].value - keys[k].value);
}

SceneValues keyedValues(const std::vector<SceneKey>& keys, Interpolation interpolation, int frame) {
    SceneValues values{};
    std::vector<KeyPoint> channel(keys.size());
    for (int id = 0; id < SceneValueCount; ++id) {
        for (size_t k = 0; k < keys.size(); ++k)
            channel[k] = {static_cast<double>(keys[k].frame), keys[k].values[id]};
        values[id] = keyedValue(channel, valueKind(id), interpolation, frame);
    }
    return values;
}
