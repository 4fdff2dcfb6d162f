// Orbit camera arithmetic: drags, the derived eye and the viewing rotation.
#include "view/orbit_camera.h"

#include "common/vector_math.h"

#include <cmath>

namespace {

using Vec3 = Vec3f;

// The quarter turns between which the eye is over the top, in the angles' float precision.
constexpr float kQuarterTurn = static_cast<float>(kPi / 2);
constexpr float kThreeQuarterTurns = static_cast<float>(3 * kPi / 2);

}  // namespace

// dirty starts out false and eye starts at the look-at point, so without this call the first frame
// would be drawn from there.
OrbitCamera::OrbitCamera() { updateEye(); }

void OrbitCamera::beginDrag(DragMode mode, int x, int y) {
    dragMode = mode;
    lastX = static_cast<float>(x);
    lastY = static_cast<float>(y);
}

// The release position is ignored: movement since the last drag event adds nothing.
void OrbitCamera::endDrag(int, int) { dragMode = DragMode::None; }

void OrbitCamera::drag(int x, int y) {
    float dx = static_cast<float>(x) - lastX;
    float dy = static_cast<float>(y) - lastY;
    lastX = static_cast<float>(x);
    lastY = static_cast<float>(y);

    switch (dragMode) {
    case DragMode::Rotate:
        azimuth += -dx * kRotateGain;
        elevation += dy * kRotateGain;
        if (elevation < 0.0f)
            elevation += kTurn;
        dirty = true;
        break;
    case DragMode::Dolly:
        dolly += -kDollyGain * dy;
        dirty = true;
        break;
    case DragMode::Pan: {
        updateEye();
        Vec3 toEye = vec3At(eye) - vec3At(lookAt);
        Vec3 side = normalised(cross(vec3At(up), toEye));
        Vec3 cameraUp = normalised(cross(toEye, side));
        // With the eye on the look-at point both are zero and lookAt stays put.
        store(vec3At(lookAt) + side * (-kPanGain * dx) + cameraUp * (kPanGain * dy), lookAt);
        dirty = true;
        break;
    }
    case DragMode::None:
        break;
    }
}

void OrbitCamera::updateEye() {
    float cosElevation = std::cos(elevation);
    eye[0] = lookAt[0] + dolly * std::sin(azimuth) * cosElevation;
    eye[1] = lookAt[1] - dolly * std::sin(elevation);
    eye[2] = lookAt[2] + dolly * std::cos(azimuth) * cosElevation;

    double t = std::fmod(static_cast<double>(elevation), static_cast<double>(kTurn));
    bool overTheTop = t > kQuarterTurn && t < kThreeQuarterTurns;
    up[0] = 0.0f;
    up[1] = overTheTop ? -1.0f : 1.0f;
    up[2] = 0.0f;
    dirty = false;
}

Mat4f OrbitCamera::viewRotation() {
    if (dirty)
        updateEye();
    Vec3 forward = normalised(vec3At(lookAt) - vec3At(eye));
    if (isZero(forward)) {
        // Eye on the look-at point: keep looking the way a camera just behind it would.
        float cosElevation = std::cos(elevation);
        forward = normalised(Vec3{std::sin(azimuth) * cosElevation, -std::sin(elevation),
                              std::cos(azimuth) * cosElevation});
    }
    Vec3 side = cross(forward, normalised(vec3At(up)));
    Vec3 trueUp = normalised(cross(side, forward));  // from the side vector before normalising
    side = normalised(side);

    // Rows (S, 0), (U2, 0), (-F, 0), (0, 0, 0, 1) in column-major order.
    return {{side.x, trueUp.x, -forward.x, 0, side.y, trueUp.y, -forward.y, 0, side.z, trueUp.z,
             -forward.z, 0, 0, 0, 0, 1}};
}
