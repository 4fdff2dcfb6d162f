// Orbit camera arithmetic: defaults, the up flip, drags in every mode and the
// drag life cycle. Pure arithmetic, no display.
#include "view/orbit_camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kKeep = NAN;  // start value meaning "keep the default"

struct Vec {
    float x, y, z;
};

void expectNear(const float actual[3], Vec expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual[0], expected.x, tolerance) << what << ".x";
    EXPECT_NEAR(actual[1], expected.y, tolerance) << what << ".y";
    EXPECT_NEAR(actual[2], expected.z, tolerance) << what << ".z";
}

// Every field but the pointer position, which a drag always records.
void expectSameExceptPointer(const OrbitCamera& a, const OrbitCamera& b) {
    EXPECT_EQ(a.elevation, b.elevation);
    EXPECT_EQ(a.azimuth, b.azimuth);
    EXPECT_EQ(a.dolly, b.dolly);
    EXPECT_EQ(a.twist, b.twist);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.lookAt[i], b.lookAt[i]) << "lookAt " << i;
        EXPECT_EQ(a.eye[i], b.eye[i]) << "eye " << i;
        EXPECT_EQ(a.up[i], b.up[i]) << "up " << i;
    }
    EXPECT_EQ(a.dirty, b.dirty);
    EXPECT_EQ(a.dragMode, b.dragMode);
}

void expectFinite(const float* values, int count, const char* what) {
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(std::isfinite(values[i])) << what << "[" << i << "] = " << values[i];
}

// One drag from (100, 100) by (dx, dy) in the given mode, from the defaults except
// for the start elevation; then eye and up are derived and compared.
struct DragCase {
    const char* name;
    float startElevation;
    DragMode mode;
    int dx, dy;
    float elevation, azimuth, dolly;
    Vec lookAt;
    float upY;
};

constexpr DragMode kNone = DragMode::None, kRotate = DragMode::Rotate, kDolly = DragMode::Dolly,
                   kPan = DragMode::Pan;

constexpr float kBelowZero = kTwoPi + 1.0f / 200 - 1.0f / 90;
constexpr float kStillBelow = kTwoPi + 1.0f / 200 - 700.0f / 90;
const Vec kPanDown = {0, 3 * std::cos(0.2f), -3 * std::sin(0.2f)};

// clang-format off
const DragCase kDragCases[] = {
    {"defaults",      kKeep,      kNone,     0,    0, 0.2f,        kPi,     -20.0f, {0, 0, 0},   1},
    {"up at pi/2",    1.5707964f, kNone,     0,    0, 1.5707964f,  kPi,     -20.0f, {0, 0, 0},   1},
    {"up at 3pi/2",   4.712389f,  kNone,     0,    0, 4.712389f,   kPi,     -20.0f, {0, 0, 0},   1},
    {"over the top",  2.0f,       kNone,     0,    0, 2.0f,        kPi,     -20.0f, {0, 0, 0},  -1},
    {"past one turn", 7.0f,       kNone,     0,    0, 7.0f,        kPi,     -20.0f, {0, 0, 0},   1},
    {"negative",      -2.0f,      kNone,     0,    0, -2.0f,       kPi,     -20.0f, {0, 0, 0},   1},
    {"no-mode drag",  kKeep,      kNone,    40,  -70, 0.2f,        kPi,     -20.0f, {0, 0, 0},   1},
    {"rotate right",  kKeep,      kRotate,  90,    0, 0.2f,        kPi - 1, -20.0f, {0, 0, 0},   1},
    {"rotate down",   kKeep,      kRotate,   0,   90, 1.2f,        kPi,     -20.0f, {0, 0, 0},   1},
    {"rotate over",   kKeep,      kRotate,   0,  180, 2.2f,        kPi,     -20.0f, {0, 0, 0},  -1},
    // Below zero 2 pi is added once, even when the result stays negative.
    {"below zero",    1.0f / 200, kRotate,   0,   -1, kBelowZero,  kPi,     -20.0f, {0, 0, 0},   1},
    {"wraps once",    1.0f / 200, kRotate,   0, -700, kStillBelow, kPi,     -20.0f, {0, 0, 0},   1},
    {"dolly down",    kKeep,      kDolly,    0,  100, 0.2f,        kPi,     -28.0f, {0, 0, 0},   1},
    {"dolly up",      kKeep,      kDolly,    0, -100, 0.2f,        kPi,     -12.0f, {0, 0, 0},   1},
    {"sideways",      kKeep,      kDolly,  100,    0, 0.2f,        kPi,     -20.0f, {0, 0, 0},   1},
    {"pan right",     kKeep,      kPan,    100,    0, 0.2f,        kPi,     -20.0f, {-3, 0, 0},  1},
    {"pan down",      kKeep,      kPan,      0,  100, 0.2f,        kPi,     -20.0f, kPanDown,    1},
};
// clang-format on

TEST(OrbitCameraTest, DragsMoveTheParametersAndDeriveEyeAndUp) {
    for (const DragCase& c : kDragCases) {
        SCOPED_TRACE(c.name);
        OrbitCamera camera;
        if (!std::isnan(c.startElevation))
            camera.elevation = c.startElevation;
        camera.beginDrag(c.mode, 100, 100);
        camera.drag(100 + c.dx, 100 + c.dy);
        EXPECT_EQ(camera.dirty, c.mode != DragMode::None);
        EXPECT_EQ(camera.lastX, 100.0f + c.dx);
        EXPECT_EQ(camera.lastY, 100.0f + c.dy);
        camera.updateEye();

        EXPECT_NEAR(camera.elevation, c.elevation, 1e-5f);
        EXPECT_NEAR(camera.azimuth, c.azimuth, 1e-5f);
        EXPECT_NEAR(camera.dolly, c.dolly, 1e-4f);
        expectNear(camera.lookAt, c.lookAt, 1e-4f, "lookAt");
        EXPECT_FALSE(camera.dirty);
        expectNear(camera.up, {0, c.upY, 0}, 0, "up");

        // The eye sits at distance -dolly from lookAt in the direction the angles give.
        double e = c.elevation, a = c.azimuth, d = c.dolly;
        Vec eye = {float(c.lookAt.x + d * std::sin(a) * std::cos(e)),
                   float(c.lookAt.y - d * std::sin(e)),
                   float(c.lookAt.z + d * std::cos(a) * std::cos(e))};
        expectNear(camera.eye, eye, 2e-4f, "eye");
    }
}

TEST(OrbitCameraTest, NewCameraLooksAtTheOriginFromTheFrontAbove) {
    OrbitCamera camera;
    EXPECT_GT(camera.eye[0], 0.0f);  // sin of the single-precision pi is not 0
    EXPECT_LT(camera.eye[0], 1e-5f);
    EXPECT_NEAR(camera.eye[1], 20 * std::sin(0.2), 1e-5);
    EXPECT_NEAR(camera.eye[2], 20 * std::cos(0.2), 1e-5);
    expectNear(camera.up, {0, 1, 0}, 0, "up");
    EXPECT_FALSE(camera.dirty);
    EXPECT_EQ(camera.dragMode, DragMode::None);
    EXPECT_EQ(camera.lastX, 0.0f);
    EXPECT_EQ(camera.lastY, 0.0f);
}

TEST(OrbitCameraTest, TwistChangesNeitherEyeNorUpNorViewRotation) {
    OrbitCamera reference;
    reference.elevation = 0.7f;
    reference.azimuth = 1.3f;
    reference.updateEye();
    const Mat4f expected = reference.viewRotation();

    for (float twist : {-12.5f, 0.5f, kPi, 1e6f}) {
        SCOPED_TRACE(twist);
        OrbitCamera camera = reference;
        camera.twist = twist;
        camera.dirty = true;
        const Mat4f rotation = camera.viewRotation();
        EXPECT_EQ(camera.twist, twist);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(rotation[i], expected[i]) << "element " << i;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(camera.eye[i], reference.eye[i]);
            EXPECT_EQ(camera.up[i], reference.up[i]);
        }
    }
}

TEST(OrbitCameraTest, DragLifeCycle) {
    for (DragMode mode : {DragMode::Rotate, DragMode::Pan, DragMode::Dolly}) {
        SCOPED_TRACE(static_cast<int>(mode));
        OrbitCamera camera;

        // A press records the pointer and the mode, nothing else.
        OrbitCamera beforePress = camera;
        camera.beginDrag(mode, 17, -4);
        EXPECT_FALSE(camera.dirty);
        EXPECT_EQ(camera.dragMode, mode);
        EXPECT_EQ(camera.lastX, 17.0f);
        EXPECT_EQ(camera.lastY, -4.0f);
        beforePress.dragMode = mode;
        expectSameExceptPointer(camera, beforePress);

        // A drag of no length still marks the camera as changed.
        camera.drag(17, -4);
        EXPECT_TRUE(camera.dirty);

        // The release keeps the last pointer position; later drags only record it.
        camera.drag(30, 50);
        camera.endDrag(300, 400);
        EXPECT_EQ(camera.dragMode, DragMode::None);
        EXPECT_EQ(camera.lastX, 30.0f);
        EXPECT_EQ(camera.lastY, 50.0f);
        camera.updateEye();
        OrbitCamera released = camera;
        camera.drag(-80, 95);
        EXPECT_EQ(camera.lastX, -80.0f);
        EXPECT_EQ(camera.lastY, 95.0f);
        expectSameExceptPointer(camera, released);
    }
}

// With the eye on the look-at point there is no direction to look in.
TEST(OrbitCameraTest, EyeOnTheLookAtPointStaysFinite) {
    struct Angles {
        float elevation, azimuth;
    };
    for (Angles angles : {Angles{0.2f, kPi}, Angles{1.1f, 0.4f}, Angles{2.5f, -2.0f}}) {
        SCOPED_TRACE(angles.elevation);
        OrbitCamera camera;
        camera.elevation = angles.elevation;
        camera.azimuth = angles.azimuth;
        camera.lookAt[0] = 1.0f;
        camera.lookAt[1] = -2.0f;
        camera.lookAt[2] = 0.5f;
        camera.dolly = 0.0f;
        camera.dirty = true;

        // A pan has no side or up vector to move along: lookAt stays where it was.
        camera.beginDrag(DragMode::Pan, 0, 0);
        camera.drag(35, -20);
        expectNear(camera.lookAt, {1.0f, -2.0f, 0.5f}, 0, "lookAt");
        EXPECT_TRUE(camera.dirty);

        // The view looks the way a camera just behind the look-at point would.
        OrbitCamera justBehind = camera;
        justBehind.dolly = -0.01f;
        justBehind.dirty = true;
        const Mat4f rotation = camera.viewRotation();
        const Mat4f expected = justBehind.viewRotation();
        expectFinite(rotation.data(), 16, "rotation");
        expectFinite(camera.eye, 3, "eye");
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(rotation[i], expected[i], 1e-4f) << "element " << i;
    }
}

} // namespace
