// A test suite that draws the lamp scene offscreen: one context of Width x
// Height pixels for the whole suite, with the source tree's textures loaded.
#pragma once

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
        ASSERT_TRUE(context->openForSamples(Width, Height, 1, &error)) << error;
        ASSERT_NO_FATAL_FAILURE(loadSourceTextures());
    }
    static void TearDownTestSuite() {
        delete context;
        context = nullptr;
    }

    static inline OffscreenContext* context = nullptr;
};
