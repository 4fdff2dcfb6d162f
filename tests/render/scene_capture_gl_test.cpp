// The scene capture of a drawn frame, in an offscreen context: every shape the
// draw recorder sees, with its model matrix, kind, arguments, part, material and
// texture; the floor and walls; the lights and the camera; and a frame that
// looks the same whether or not it is captured.
#include "common/vector_math.h"
#include "draw/draw_settings.h"
#include "draw/scene_recorder.h"
#include "lamp/lamp_pose.h"
#include "lamp/textures.h"
#include "render/gl/frame_capture.h"
#include "render/gl/frame_renderer.h"
#include "render/gl/offscreen_context.h"
#include "support/draw_recorder.h"
#include "support/offscreen_scene_test.h"
#include "support/scene_setup.h"
#include "view/frame_pixels.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

// A pose and a camera that the frame is drawn in.
struct Case {
    const char* name;
    // Control index to value. An empty map also marks the start-up pose, for which the first test
    // checks where the base stands.
    std::map<int, double> controls;
    float azimuth, elevation, dolly;
    float lookAt[3];
    RenderQuality quality;
};

// The order matters: the first test runs through all of these, but the others pick entry 0 or 1 by
// index and rely on its values, such as LightRed 2 and dolly -25 in entry 1.
const Case kCases[] = {
    {"start-up pose", {}, 3.1415927f, 0.2f, -20.0f, {0, 0, 0}, RenderQuality::Medium},
    {"tall, rocked, flipping, turned, seen from above",
     {{Height, 1.6}, {Reel, -30}, {Lean, 20}, {BaseRotation, 40}, {ElbowPitch, 100},
      {Animation, 50}, {XPosition, 2}, {ZPosition, -3}, {LightRed, 2}, {LightGreen, 0.5}},
     2.5f, 0.6f, -25.0f, {1, 2, 0}, RenderQuality::High},
    {"angry mood, dimmed and yelling, low", {{Mood, 2}, {Action, 2}, {LampRotationControl, -70}},
     4.0f, 0.1f, -15.0f, {0, 3, 0}, RenderQuality::Poor},
};

// Parts in drawing order, with how many shapes each has.
const std::vector<std::pair<std::string, int>> kParts = {
    {"floor", 1},       {"back wall", 1},  {"left wall", 1},    {"right wall", 1},
    {"rug", 1},         {"right picture", 1}, {"left picture", 1}, {"back picture", 1},
    {"base", 2},        {"neck", 1},       {"turntable", 1},    {"pivot post", 1},
    {"lower joint", 5}, {"lower arm", 7},  {"elbow", 4},        {"upper arm", 2},
    {"head", 2},        {"shade back", 1}, {"shade", 1},        {"socket", 1},
    {"bulb", 1},
};

// The first eight entries of kParts, floor to back picture, have one shape each, so index 8 is the
// first shape of the base. Change this together with that list.
constexpr int kRoomShapes = 8;

CapturedKind kindOf(Shape shape) {
    switch (shape) {
    case Shape::Sphere: return CapturedKind::Sphere;
    case Shape::Box: return CapturedKind::Box;
    case Shape::Cylinder: return CapturedKind::Cylinder;
    case Shape::Triangle: return CapturedKind::Triangle;
    case Shape::OpenCone: return CapturedKind::OpenCone;
    }
    // Reached only by a value outside the enumerators above. With no default label, a compiler can
    // still warn when a new Shape is left out.
    return CapturedKind::Quad;
}

class SceneCaptureTest : public OffscreenSceneTest<kWidth, kHeight> {
protected:
    static void SetUpTestSuite() {
        OffscreenSceneTest::SetUpTestSuite();
        // The tests compare texture indices shape by shape, so a texture that failed to load
        // should stop the suite here and not show up later as a puzzling mismatch.
        for (int id = 0; id < TextureCount; ++id)
            ASSERT_TRUE(textureSlot(static_cast<TextureId>(id)).usable);
    }

    void SetUp() override {
        DrawSettings::instance().setDrawMode(DrawMode::Normal);
        clock = LampAnimationState();
    }

    static LampControlValues controlsOf(const Case& c) { return controlsWith(c.controls); }
    static OrbitCamera cameraOf(const Case& c) {
        OrbitCamera camera;
        camera.azimuth = c.azimuth;
        camera.elevation = c.elevation;
        camera.dolly = c.dolly;
        for (int i = 0; i < 3; ++i)
            camera.lookAt[i] = c.lookAt[i];
        camera.dirty = true;
        // Work out the eye now: the camera test reads camera.eye straight from the returned copy,
        // before anything has been drawn with it.
        camera.updateEye();
        return camera;
    }
};

TEST_F(SceneCaptureTest, EveryShapeWithTheMatrixItWasDrawnWith) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DrawSettings::instance().setQuality(c.quality);
        const LampControlValues controls = controlsOf(c);
        FrameRenderer renderer(cameraOf(c), kWidth, kHeight);
        renderer.draw(controls, advanceClock(controls));  // light 2 and the clock as the view has them after a frame

        SceneCapture capture;
        const DrawRecord drawn =
            record([&] { capture = captureFrame(renderer, controls, stepFromClock(controls)); });

        // The room's quads, then one captured shape per primitive call, in order.
        ASSERT_EQ(capture.shapes.size(), drawn.shapes.size() + 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(capture.shapes[i].kind, CapturedKind::Quad);
        const double* view = capture.camera.viewFromWorld.data();
        for (size_t i = 0; i < drawn.shapes.size(); ++i) {
            const CapturedShape& shape = capture.shapes[i + 4];
            const ShapeCall& call = drawn.shapes[i];
            SCOPED_TRACE("shape " + std::to_string(i) + ", " + shape.part);
            ASSERT_EQ(shape.kind, kindOf(call.shape));
            ASSERT_EQ(shape.argCount, static_cast<int>(call.args.size()));
            for (int a = 0; a < shape.argCount; ++a)
                EXPECT_EQ(shape.args[a], call.args[a]);
            const Matrix viewed = multiplyMatrices(view, shape.worldFromShape.data());
            for (int k = 0; k < 16; ++k)
                ASSERT_NEAR(viewed[k], call.modelView[k], 2e-5) << "element " << k;
            EXPECT_EQ(shape.texture >= 0, call.textured);
        }

        // The start-up base's underside, at (0, -1, 0) on the floor: no view in the world matrix.
        if (c.controls.empty()) {
            const double* base = capture.shapes[kRoomShapes].worldFromShape.data();
            EXPECT_NEAR(base[12], 0, 1e-6);
            EXPECT_NEAR(base[13], -1, 1e-6);
            EXPECT_NEAR(base[14], 0, 1e-6);
        }
    }
}

TEST_F(SceneCaptureTest, PartsGroupsMaterialsAndTextures) {
    const Case& c = kCases[1];
    const LampControlValues controls = controlsOf(c);
    FrameRenderer renderer(cameraOf(c), kWidth, kHeight);
    const SceneCapture capture = captureFrame(renderer, controls, advanceClock(controls));

    size_t next = 0;
    for (const auto& [part, count] : kParts)
        for (int k = 0; k < count; ++k, ++next) {
            ASSERT_LT(next, capture.shapes.size());
            EXPECT_EQ(capture.shapes[next].part, part) << "shape " << next;
        }
    EXPECT_EQ(next, capture.shapes.size());

    const std::map<std::string, int> roomTextures = {
        {"floor", WoodTexture},         {"back wall", WoodTexture},    {"left wall", WoodTexture},
        {"right wall", WoodTexture},    {"rug", MonsterTexture},       {"right picture", OldManTexture},
        {"left picture", NemoTexture},  {"back picture", FrontTexture}};
    for (size_t i = 0; i < capture.shapes.size(); ++i) {
        const CapturedShape& shape = capture.shapes[i];
        SCOPED_TRACE(shape.part);
        const bool room = i < kRoomShapes;
        const bool glowing = shape.part == "socket" || shape.part == "bulb";
        EXPECT_EQ(shape.group, room ? "room" : "lamp");
        EXPECT_EQ(shape.texture,
                  room ? roomTextures.at(shape.part) : glowing ? -1 : int(SteelTexture));
        const float grey = room ? 0.2f : 0.47f;
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_FLOAT_EQ(shape.material.diffuse[ch], grey);
            EXPECT_FLOAT_EQ(shape.material.emission[ch],
                            glowing ? static_cast<float>(controls[LightRed + ch]) : 0.0f);
            EXPECT_FLOAT_EQ(shape.material.ambient[ch],
                            glowing ? static_cast<float>(controls[LightRed + ch]) : grey);
        }
    }

    // The floor as the room draws it: the whole image once across y = -1.
    const CapturedShape& floor = capture.shapes[0];
    ASSERT_EQ(floor.quad.size(), 4u);
    EXPECT_EQ(floor.quad[0].position[0], -15);
    EXPECT_EQ(floor.quad[2].position[2], 15);
    EXPECT_EQ(floor.quad[1].position[1], -1);
    EXPECT_EQ(floor.quad[0].normal[1], 1);
    EXPECT_EQ(floor.quad[0].texCoord[0], 1);
    EXPECT_EQ(floor.quad[2].texCoord[1], 0);
    EXPECT_NEAR(floor.worldFromShape[0] + floor.worldFromShape[5] + floor.worldFromShape[10], 3,
                1e-5);
}

TEST_F(SceneCaptureTest, LightsAndCameraAsTheFrameSetsThem) {
    const Case& c = kCases[1];
    const LampControlValues controls = controlsOf(c);
    const OrbitCamera camera = cameraOf(c);
    FrameRenderer renderer(camera, kWidth, kHeight);
    const SceneCapture capture = captureFrame(renderer, controls, advanceClock(controls));

    // The camera: the eye goes to the origin, the look-at point straight ahead.
    const CapturedCamera& view = capture.camera;
    const Vec3d eye{camera.eye[0], camera.eye[1], camera.eye[2]};
    const Vec3d lookAt{camera.lookAt[0], camera.lookAt[1], camera.lookAt[2]};
    Vec3d seen = transformPoint(view.viewFromWorld, eye);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(seen[k], 0, 1e-5);
    seen = transformPoint(view.viewFromWorld, lookAt);
    EXPECT_NEAR(seen[0], 0, 1e-5);
    EXPECT_NEAR(seen[1], 0, 1e-5);
    EXPECT_NEAR(seen[2], c.dolly, 1e-4);
    EXPECT_DOUBLE_EQ(view.aspectRatio, double(kWidth) / kHeight);
    EXPECT_EQ(view.yFovDegrees, 30);
    EXPECT_EQ(view.zNear, 1);
    EXPECT_EQ(view.zFar, 100);

    ASSERT_EQ(capture.lights.size(), 3u);
    const double fixed[2][4] = {{4, 2, -4, 0}, {-2, 1, 5, 0}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(capture.lights[i].kind, CapturedLightKind::Directional);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(capture.lights[i].position[k], fixed[i][k], 1e-5);
        EXPECT_EQ(capture.lights[i].diffuse[0], 1);
    }

    // The spot light where OpenGL now keeps light 2, in eye space.
    const CapturedLight& spot = capture.lights[2];
    EXPECT_EQ(spot.kind, CapturedLightKind::Spot);
    GLfloat eyePosition[4], eyeDirection[3], diffuse[4];
    glGetLightfv(GL_LIGHT2, GL_POSITION, eyePosition);
    glGetLightfv(GL_LIGHT2, GL_SPOT_DIRECTION, eyeDirection);
    glGetLightfv(GL_LIGHT2, GL_DIFFUSE, diffuse);
    seen = transform(view.viewFromWorld, vec3At(spot.position), spot.position[3]);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(seen[k], eyePosition[k], 1e-4);
    seen = transformDirection(view.viewFromWorld, vec3At(spot.direction));
    const double length = std::sqrt(eyeDirection[0] * eyeDirection[0] +
                                    eyeDirection[1] * eyeDirection[1] +
                                    eyeDirection[2] * eyeDirection[2]);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(seen[k], eyeDirection[k] / length, 1e-5);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(spot.diffuse[k], diffuse[k]);
    EXPECT_EQ(spot.diffuse[0], 2.0f);
    EXPECT_EQ(spot.cutoffDegrees, 42);
    EXPECT_EQ(spot.exponent, 10);
}

// A capture changes nothing drawn, the floor and walls' inherited polygon mode included.
TEST_F(SceneCaptureTest, CapturedFrameLooksLikeAnyOther) {
    for (DrawMode mode : {DrawMode::Normal, DrawMode::Wireframe, DrawMode::FlatShaded}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const Case& c = kCases[1];
        const LampControlValues controls = controlsOf(c);
        FrameRenderer renderer(cameraOf(c), kWidth, kHeight);
        DrawSettings::instance().setDrawMode(mode);
        renderer.draw(controls, stepFromClock(controls));
        renderer.draw(controls, stepFromClock(controls));
        const std::vector<unsigned char> plain = readFramePixels(kWidth, kHeight);
        const SceneCapture capture = captureFrame(renderer, controls, stepFromClock(controls));
        EXPECT_FALSE(capture.shapes.empty());
        const std::vector<unsigned char> captured = readFramePixels(kWidth, kHeight);
        EXPECT_TRUE(plain == captured);
        renderer.draw(controls, stepFromClock(controls));
        EXPECT_TRUE(readFramePixels(kWidth, kHeight) == plain) << "the frame after is the same too";
    }
}

// Two frames in one capture leave the second; none after the capture ends.
TEST_F(SceneCaptureTest, HoldsTheLastFrameAndStopsAtItsEnd) {
    const LampControlValues controls = controlsOf(kCases[0]);
    FrameRenderer renderer(cameraOf(kCases[0]), kWidth, kHeight);
    const size_t one = captureFrame(renderer, controls, stepFromClock(controls)).shapes.size();
    SceneRecorder recorder;
    recorder.begin();
    renderer.draw(controls, stepFromClock(controls));
    renderer.draw(controls, stepFromClock(controls));
    const SceneCapture two = recorder.end();
    EXPECT_EQ(two.shapes.size(), one);
    EXPECT_EQ(two.lights.size(), 3u);
    EXPECT_FALSE(recorder.recording());
    EXPECT_EQ(DrawSettings::instance().sceneObserver, nullptr);
}

} // namespace
