// The antialiased picture in an offscreen context (no display needed): its
// tiles, however many the surface needs, give the picture the same larger frame
// drawn at once and box-filtered gives; every tile starts from the state the
// frame's one draw would (the spot light the frame before placed, the material
// Flat mode inherits, the action clock), and hands on what that draw would.
#include "draw/draw_settings.h"
#include "lamp/lamp_pose.h"
#include "lamp/textures.h"
#include "render/gl/antialiased_picture.h"
#include "render/gl/frame_renderer.h"
#include "render/gl/offscreen_context.h"
#include "render/gl/picture_tiles.h"
#include "view/frame_pixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 60;
constexpr int kHeight = 44;
constexpr int kSamples = 2;

using Pixels = std::vector<unsigned char>;

// How a frame's picture is drawn.
enum class Picture {
    Tiles,       // drawAntialiasedPicture, in as many tiles as the surface needs
    PlainFrame,  // the frame's one draw at the picture's size, no samples
    LargeFrame   // the larger frame drawn at once and box-filtered here
};
// A dim red light at the frame before, a bright one in the frame drawn: a tile
// that saw this frame's spot light instead of the one before would show it.
LampControlValues controlsBefore() {
    LampControlValues controls = initialControlValues();
    controls[LightRed] = 0.2;
    controls[Mood] = 1;
    controls[Action] = 1;
    return controls;
}

LampControlValues controlsDrawn() {
    LampControlValues controls = controlsBefore();
    controls[LightRed] = 2.5;
    controls[LightBlue] = 0.1;
    controls[ElbowPitch] = 40;
    return controls;
}

// What a run of three draws gives: a priming frame, the picture of the next,
// and a plain frame after it, which shows what the picture handed on.
struct DrawnRun {
    Pixels picture;
    LampAnimationState clockAfterPicture;
    Pixels frameAfter;
};

// surfaceSamples: the surface holds the frame's size that many times over on
// each side (1: the tiles are 2 x 2; kSamples: one tile holds them all).
DrawnRun drawRun(Picture picture, int surfaceSamples, DrawMode mode, bool keepClock) {
    DrawnRun run;
    const int scale = picture == Picture::LargeFrame ? kSamples : 1;
    const int width = kWidth * scale, height = kHeight * scale;
    OffscreenContext context;
    std::string error;
    if (!context.openForSamples(width, height, surfaceSamples, error)) {
        ADD_FAILURE() << error;
        return run;
    }
    lampAnimationState() = LampAnimationState();
    DrawSettings::instance().setDrawMode(mode);
    FrameRenderer renderer(OrbitCamera(), width, height);
    LampAnimationState clock;
    const LampControlValues before = controlsBefore(), drawn = controlsDrawn();
    const LampStep first = stepLampPose(before.data(), clock);
    renderer.draw(before, first);
    clock = first.next;
    const LampStep step = stepLampPose(drawn.data(), clock);
    if (picture == Picture::Tiles) {
        run.picture = drawAntialiasedPicture(renderer, drawn, step, kSamples);
    } else {
        renderer.draw(drawn, step);
        run.picture = readFramePixels(width, height);
    }
    if (!keepClock)
        clock = step.next;
    if (picture == Picture::LargeFrame) {
        Pixels filtered(static_cast<size_t>(kWidth) * kHeight * 3, 0);
        boxFilterTile(run.picture.data(), PictureTile{0, 0, kWidth, kHeight}, kSamples,
                      filtered.data(), kWidth);
        run.picture = filtered;
    }
    run.clockAfterPicture = lampAnimationState();  // the process's own clock, left alone
    renderer.draw(drawn, stepLampPose(drawn.data(), clock));
    run.frameAfter = readFramePixels(width, height);
    return run;
}

bool sameClock(const LampAnimationState& a, const LampAnimationState& b) {
    return a.actionFrame == b.actionFrame && a.lastMood == b.lastMood &&
           a.lastAction == b.lastAction;
}

// Bytes of a and b further apart than one step.
int bytesApart(const Pixels& a, const Pixels& b) {
    int apart = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        apart += std::abs(a[i] - b[i]) > 1;
    return apart;
}

class AntialiasedPicture : public testing::TestWithParam<DrawMode> {
protected:
    static void SetUpTestSuite() {
        const char* source = std::getenv("MODELER_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "MODELER_SOURCE_DIR names the source tree with data/";
        loadTextures((std::filesystem::path(source) / "data").string());
    }
};

TEST_P(AntialiasedPicture, TilesGiveTheLargerFrameBoxFiltered) {
    const DrawnRun large = drawRun(Picture::LargeFrame, 1, GetParam(), false);
    ASSERT_EQ(large.picture.size(), static_cast<size_t>(kWidth) * kHeight * 3);
    for (int surfaceSamples : {kSamples, 1}) {
        SCOPED_TRACE(surfaceSamples == 1 ? "2 x 2 tiles" : "one tile");
        const DrawnRun tiled = drawRun(Picture::Tiles, surfaceSamples, GetParam(), false);
        ASSERT_EQ(tiled.picture.size(), large.picture.size());
        // A tile's own frustum may move an edge's sample by a rounding step, no more.
        EXPECT_LE(bytesApart(tiled.picture, large.picture), kWidth * kHeight * 3 / 200);
        EXPECT_TRUE(sameClock(tiled.clockAfterPicture, large.clockAfterPicture));
    }
}

TEST_P(AntialiasedPicture, TheTilesHandOnWhatTheFramesOneDrawWould) {
    // The frame after the picture, against the frame after a plain draw on the same surface.
    for (int surfaceSamples : {kSamples, 1})
        for (bool keepClock : {false, true}) {
            SCOPED_TRACE(std::string(surfaceSamples == 1 ? "2 x 2 tiles" : "one tile") +
                         (keepClock ? ", clock kept" : ", clock advanced"));
            const DrawnRun plain = drawRun(Picture::PlainFrame, surfaceSamples, GetParam(), keepClock);
            const DrawnRun tiled = drawRun(Picture::Tiles, surfaceSamples, GetParam(), keepClock);
            ASSERT_FALSE(plain.frameAfter.empty());
            EXPECT_TRUE(tiled.frameAfter == plain.frameAfter);
            EXPECT_TRUE(sameClock(tiled.clockAfterPicture, plain.clockAfterPicture));
        }
}

INSTANTIATE_TEST_SUITE_P(DrawModes, AntialiasedPicture,
                         testing::Values(DrawMode::Normal, DrawMode::FlatShaded,
                                         DrawMode::Wireframe),
                         [](const testing::TestParamInfo<DrawMode>& info) {
                             return info.param == DrawMode::Normal       ? "Normal"
                                    : info.param == DrawMode::FlatShaded ? "Flat"
                                                                         : "Wireframe";
                         });

} // namespace
