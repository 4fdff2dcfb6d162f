// Orbit camera arithmetic: drags, the derived eye and the viewing rotation.
#include "view/orbit_camera.h"

#include "common/vector_math.h"

#include <cmath>

namespace {

using Vec3 = Vec3f;

Vec3 load(const float v[3]) { return {v[0], v[1], v[2]}; }
void store(float v[3], Vec3 a) {
    v[0] = a.x;
    v[1] = a.y;
    v[2] = a.z;
}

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

// Each call applies only the movement since the previous event, so the last position is stored in
// every mode.
void OrbitCamera::drag(int x, int y) {
    float dx = static_cast<float>(x) - lastX;
    float dy = static_cast<float>(y) - lastY;
    lastX = static_cast<float>(x);
    lastY = static_cast<float>(y);

    switch (dragMode) {
    case DragMode::Rotate:
        azimuth += -dx * kRotateGain;
        elevation += dy * kRotateGain;
        // fmod in updateEye() keeps the sign of its input, so a negative angle would miss the
        // over-the-top test there.
        if (elevation < 0.0f)
            elevation += kTwoPi;
        dirty = true;
        break;
    case DragMode::Dolly:
        // Dragging down 10 pixels takes dolly from -20 to -20.8, moving the eye away.
        dolly += -kDollyGain * dy;
        dirty = true;
        break;
    case DragMode::Pan: {
        // Rotate and dolly drags only set dirty, so eye and up may be stale here.
        updateEye();
        Vec3 toEye = load(eye) - load(lookAt);
        Vec3 side = normalised(cross(load(up), toEye));
        Vec3 cameraUp = normalised(cross(toEye, side));
        // With the eye on the look-at point both are zero and lookAt stays put.
        store(lookAt, load(lookAt) + side * (-kPanGain * dx) + cameraUp * (kPanGain * dy));
        dirty = true;
        break;
    }
    case DragMode::None:
        break;
    }
}

void OrbitCamera::updateEye() {
    float cosElevation = std::cos(elevation);
    // With the starting values the eye lands near (0, 3.97, 19.6): the negative dolly puts it
    // opposite the direction the angles give.
    eye[0] = lookAt[0] + dolly * std::sin(azimuth) * cosElevation;
    eye[1] = lookAt[1] - dolly * std::sin(elevation);
    eye[2] = lookAt[2] + dolly * std::cos(azimuth) * cosElevation;

    double t = std::fmod(static_cast<double>(elevation), static_cast<double>(kTwoPi));
    // Past a pole, up flips so the picture doesn't spin half a turn; an elevation of 2.0 gives -1.
    bool overTheTop = t > kHalfPi && t < kThreeHalfPi;
    up[0] = 0.0f;
    up[1] = overTheTop ? -1.0f : 1.0f;
    up[2] = 0.0f;
    dirty = false;
}

void OrbitCamera::viewRotation(float rotation[16]) {
    // applyView() reads eye right after this call, so it must be fresh by then.
    if (dirty)
        updateEye();
    Vec3 forward = normalised(load(lookAt) - load(eye));
    if (isZero(forward)) {
        // Eye on the look-at point: keep looking the way a camera just behind it would.
        float cosElevation = std::cos(elevation);
        forward = normalised(Vec3{std::sin(azimuth) * cosElevation, -std::sin(elevation),
                              std::cos(azimuth) * cosElevation});
    }
    // Its length is |cos(elevation)|, about 0.98 at the start, so it is normalised below to keep
    // the matrix a pure rotation.
    Vec3 side = cross(forward, normalised(load(up)));
    Vec3 trueUp = normalised(cross(side, forward));  // from the side vector before normalising
    side = normalised(side);

    // Rows (S, 0), (U2, 0), (-F, 0), (0, 0, 0, 1) in column-major order.
    const float values[16] = {side.x, trueUp.x, -forward.x, 0, side.y, trueUp.y, -forward.y, 0,
                              side.z, trueUp.z, -forward.z, 0, 0,      0,        0,          1};
    for (int i = 0; i < 16; ++i)
        rotation[i] = values[i];
}
