// A test suite that draws the lamp scene offscreen: one context of Width x
// Height pixels for the whole suite, with the source tree's textures loaded, and
// an action clock for each test.
#pragma once

#include "lamp/lamp_controls.h"
#include "lamp/lamp_pose.h"
#include "render/gl/offscreen_context.h"
#include "support/scene_setup.h"

#include <gtest/gtest.h>

#include <string>

template <int Width, int Height>
class OffscreenSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        context = new OffscreenContext;
        ASSERT_TRUE(context->openForSamples(Width, Height, 1, error)) << error;
        ASSERT_NO_FATAL_FAILURE(loadSourceTextures());
    }
    static void TearDownTestSuite() {
        delete context;
        context = nullptr;
    }

    // The pose step of a draw from the test's action clock, moving the clock on
    // as a redraw of the view does.
    LampStep advanceClock(const LampControlValues& controls) {
        const LampStep step = stepLampPose(controls.data(), clock);
        clock = step.next;
        return step;
    }

    // The pose step of a draw from the test's action clock, which stays as it is
    // (a frame drawn again).
    LampStep stepFromClock(const LampControlValues& controls) const {
        return stepLampPose(controls.data(), clock);
    }

    static inline OffscreenContext* context = nullptr;
    LampAnimationState clock;  // the action clock the test's renderer draws from
};
