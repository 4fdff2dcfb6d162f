// The frame check against real frames in an offscreen context: the lamp stays
// within the reach the check counts on in every mood, action and action frame;
// frames at the far edge of what the check allows draw only finite numbers
// (OpenGL's matrices, the capture the scene files are written from); and the
// frames it refuses for Height 1e38 or a far camera really overflow.
#include "draw/draw_settings.h"
#include "lamp/camera_values.h"
#include "lamp/drawable_frame.h"
#include "lamp/lamp_extent.h"
#include "lamp/lamp_pose.h"
#include "render/gl/frame_capture.h"
#include "render/gl/frame_renderer.h"
#include "render/gl/offscreen_context.h"
#include "support/draw_recorder.h"
#include "support/offscreen_scene_test.h"
#include "support/scene_setup.h"
#include "support/start_up_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Whether a float holds number: what OpenGL, the ray file and the glTF file keep.
bool floatHolds(double number) { return std::fabs(number) <= FLT_MAX; }

// Every number the frame's drawing made: OpenGL's model-view matrix at each
// shape, and the capture the POV-Ray and glTF files are written from.
std::vector<double> numbersOf(const DrawRecord& drawn, const SceneCapture& capture) {
    std::vector<double> numbers;
    auto add = [&numbers](const auto* values, int count) {
        numbers.insert(numbers.end(), values, values + count);
    };
    for (const ShapeCall& call : drawn.shapes)
        add(call.modelView.data(), 16);
    for (const CapturedShape& shape : capture.shapes) {
        add(shape.worldFromShape.data(), 16);
        add(shape.args, shape.argCount);
        for (const CapturedVertex& corner : shape.quad)
            add(corner.position, 3);
        add(shape.material.ambient, 4);
        add(shape.material.emission, 4);
    }
    for (const CapturedLight& light : capture.lights) {
        add(light.position, 4);
        add(light.direction, 3);
        add(light.diffuse, 4);
    }
    add(capture.camera.viewFromWorld.data(), 16);
    return numbers;
}

class FrameCheckGlTest : public OffscreenSceneTest<kWidth, kHeight> {
protected:

    void SetUp() override {
        DrawSettings::instance().setDrawMode(DrawMode::Normal);
        DrawSettings::instance().setQuality(RenderQuality::Poor);
        clock = LampAnimationState();
    }

    // Draws the frame of values once as the frame before it, then captures it.
    SceneCapture drawFrame(const SceneValues& values, DrawRecord* drawn = nullptr) {
        OrbitCamera camera;
        applyCameraValues(values, camera);
        FrameRenderer renderer(camera, kWidth, kHeight);
        const LampControlValues controls = controlsOf(values);
        renderer.draw(controls, stepFromClock(controls));
        SceneCapture capture;
        const DrawRecord record =
            ::record([&] { capture = captureFrame(renderer, controls, advanceClock(controls)); });
        if (drawn)
            *drawn = record;
        return capture;
    }
};

// How far the frame's lamp reaches from its position at the origin: each
// shape's frame plus its size (no argument is smaller than its extent), and the spot light.
double lampReachOf(const SceneCapture& capture) {
    auto distance = [](const double* p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); };
    double furthest = distance(capture.lights.back().position);
    for (const CapturedShape& shape : capture.shapes) {
        if (shape.group != "lamp")
            continue;
        double size = 0;
        for (int a = 0; a < shape.argCount; ++a)
            size += std::fabs(shape.args[a]);
        furthest = std::max(furthest, distance(shape.worldFromShape.data() + 12) + size);
    }
    return furthest;
}

TEST_F(FrameCheckGlTest, TheLampStaysWithinItsReachInEveryPose) {
    // The joints at their slider ends, rocked both ways as far as they go.
    const std::map<int, double> stretched = {{BasePitch, 45},          {ElbowPitch, 135},
                                             {LampPitchControl, 180},  {LampRotationControl, 135},
                                             {Reel, -90},              {Lean, 90}};
    struct Pose {
        int mood, action;
        double animation;
        int frames;  // draws in a row: the action's every frame, or one for the normal mood
    };
    std::vector<Pose> poses;
    for (double animation = 0; animation <= 100; animation += 5)
        poses.push_back({0, 0, animation, 1});  // hop and flip run with Animation
    for (int mood = 1; mood <= 3; ++mood)
        for (int action = 0; action <= 3; ++action)
            poses.push_back({mood, action, 50, 61});  // flipped, at the highest hop
    double furthest = 0;
    for (const Pose& pose : poses) {
        SCOPED_TRACE("mood " + std::to_string(pose.mood) + ", action " +
                     std::to_string(pose.action) + ", Animation " + std::to_string(pose.animation));
        clock = LampAnimationState();
        std::map<int, double> changes = stretched;
        changes.insert({{Mood, pose.mood}, {Action, pose.action}, {Animation, pose.animation}});
        const SceneValues values = startUpWith(changes);
        OrbitCamera camera;
        applyCameraValues(values, camera);
        FrameRenderer renderer(camera, kWidth, kHeight);
        for (int frame = 0; frame < pose.frames; ++frame)
            furthest = std::max(
                furthest, lampReachOf(captureFrame(renderer, controlsOf(values), advanceClock(controlsOf(values)))));
    }
    EXPECT_LE(furthest, kLampReach) << "hop included";
    std::printf("furthest point of the lamp from its position: %.2f units (reach %.0f)\n",
                furthest, kLampReach);
}

TEST_F(FrameCheckGlTest, FramesAtTheEdgeOfWhatTheCheckAllowsDrawOnlyFiniteNumbers) {
    const double tallest = (kDrawableReach - kLargestHop) / kLampReach * 0.999;
    const std::map<int, double> cases[] = {
        {{Height, tallest}},
        {{Height, -tallest}, {Mood, 2}, {Action, 2}},
        {{XPosition, kDrawableReach * 0.999}},
        {{cameraValueId(Dolly), kDrawableReach * 0.999}},
        {{cameraValueId(LookY), -kDrawableReach * 0.5}, {cameraValueId(Dolly), kDrawableReach * 0.4},
         {cameraValueId(Elevation), 60}},
        {{ZPosition, kDrawableReach * 0.3}, {Height, tallest * 0.3},
         {cameraValueId(LookX), kDrawableReach * 0.3}},
        {{LightRed, FLT_MAX}, {LightGreen, -FLT_MAX}, {BaseRotation, FLT_MAX},
         {cameraValueId(Azimuth), 3e38}},
    };
    for (const auto& changes : cases) {
        SCOPED_TRACE(testing::PrintToString(changes));
        const SceneValues values = startUpWith(changes);
        std::string problem;
        ASSERT_TRUE(frameIsDrawable(values, problem)) << problem;
        DrawRecord drawn;
        const SceneCapture capture = drawFrame(values, &drawn);
        ASSERT_FALSE(drawn.shapes.empty());
        for (double number : numbersOf(drawn, capture))
            ASSERT_TRUE(floatHolds(number)) << number;
    }
}

TEST_F(FrameCheckGlTest, FramesTheCheckRefusesForHeightOrTheCameraOverflowWhenDrawn) {
    const struct {
        std::map<int, double> changes;
        const char* problem;
    } cases[] = {
        {{{Height, 1e38}}, "Height 1e+38 is too large to draw"},
        // The eye behind a far look-at point, further than a float.
        {{{cameraValueId(Dolly), 3e38}, {cameraValueId(LookZ), -2e38}},
         "dolly 3e+38 is too large to draw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        const SceneValues values = startUpWith(c.changes);
        std::string problem;
        EXPECT_FALSE(frameIsDrawable(values, problem));
        EXPECT_EQ(problem, c.problem);
        DrawRecord drawn;
        const SceneCapture capture = drawFrame(values, &drawn);
        const std::vector<double> numbers = numbersOf(drawn, capture);
        EXPECT_TRUE(std::any_of(numbers.begin(), numbers.end(),
                                [](double number) { return !floatHolds(number); }))
            << "the check refuses a frame that draws only finite numbers";
    }
}

}  // namespace
