// Orbit camera arithmetic and its viewing transform.
#include "view/orbit_camera.h"

#include <GL/gl.h>
#include <cmath>

namespace {

struct Vec3 {
    float x, y, z;
};

Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector stays zero instead of turning into NaNs.
Vec3 normalised(Vec3 v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f) || !std::isfinite(length))
        return {0.0f, 0.0f, 0.0f};
    return v * (1.0f / length);
}

Vec3 load(const float v[3]) { return {v[0], v[1], v[2]}; }
void store(float v[3], Vec3 a) {
    v[0] = a.x;
    v[1] = a.y;
    v[2] = a.z;
}

}  // namespace

OrbitCamera::OrbitCamera() { updateEye(); }

void OrbitCamera::beginDrag(DragMode mode, int x, int y) {
    dragMode = mode;
    lastX = static_cast<float>(x);
    lastY = static_cast<float>(y);
}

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
            elevation += kTwoPi;
        dirty = true;
        break;
    case DragMode::Dolly:
        dolly += -kDollyGain * dy;
        dirty = true;
        break;
    case DragMode::Pan: {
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
    eye[0] = lookAt[0] + dolly * std::sin(azimuth) * cosElevation;
    eye[1] = lookAt[1] - dolly * std::sin(elevation);
    eye[2] = lookAt[2] + dolly * std::cos(azimuth) * cosElevation;

    double t = std::fmod(static_cast<double>(elevation), static_cast<double>(kTwoPi));
    bool overTheTop = t > kHalfPi && t < kThreeHalfPi;
    up[0] = 0.0f;
    up[1] = overTheTop ? -1.0f : 1.0f;
    up[2] = 0.0f;
    dirty = false;
}

void OrbitCamera::viewRotation(float rotation[16]) {
    if (dirty)
        updateEye();
    Vec3 forward = normalised(load(lookAt) - load(eye));
    if (forward.x == 0.0f && forward.y == 0.0f && forward.z == 0.0f) {
        // Eye on the look-at point: keep looking the way a camera just behind it would.
        float cosElevation = std::cos(elevation);
        forward = normalised({std::sin(azimuth) * cosElevation, -std::sin(elevation),
                              std::cos(azimuth) * cosElevation});
    }
    Vec3 side = cross(forward, normalised(load(up)));
    Vec3 trueUp = normalised(cross(side, forward));  // from the side vector before normalising
    side = normalised(side);

    // Rows (S, 0), (U2, 0), (-F, 0), (0, 0, 0, 1) in column-major order.
    const float values[16] = {side.x, trueUp.x, -forward.x, 0, side.y, trueUp.y, -forward.y, 0,
                              side.z, trueUp.z, -forward.z, 0, 0,      0,        0,          1};
    for (int i = 0; i < 16; ++i)
        rotation[i] = values[i];
}

void OrbitCamera::applyView() {
    float rotation[16];
    viewRotation(rotation);
    glMultMatrixf(rotation);
    glTranslatef(-eye[0], -eye[1], -eye[2]);
}
