// The run's frame check: a run that only writes values draws nothing, a
// sequence names the first frame refused, and the largest values of a run
// refuse it only where one frame holds them together.
#include "lamp/camera_values.h"
#include "render/cli/frame_check.h"
#include "render/sequence/frame_schedule.h"
#include "view/orbit_camera.h"

#include <gtest/gtest.h>

#include <string>

namespace {

SceneValues startUpValues() {
    SceneValues values{};
    const LampControlValues controls = initialControlValues();
    for (int i = 0; i < LampControlCount; ++i)
        values[i] = controls[i];
    storeCameraValues(OrbitCamera(), values);
    return values;
}

TEST(FrameCheck, ASequenceNamesTheFirstFrameRefused) {
    RenderOptions options;
    SceneSchedule schedule;
    schedule.base = startUpValues();
    schedule.frameCount = options.frameCount = 5;
    options.firstFrame = 0;
    options.lastFrame = 4;
    schedule.sweeps = {{Height, 1, 1e38}};
    std::string error;
    options.outputs[OutputFormat::Values] = "values.csv";
    EXPECT_TRUE(framesAreDrawable(options, schedule, error)) << "the values file alone draws nothing";
    options.outputs[OutputFormat::Ray] = "a#.ray";

    options.sequence = true;
    EXPECT_FALSE(framesAreDrawable(options, schedule, error));
    EXPECT_EQ(error, "frame 1: Height 2.5e+37 is too large to draw");

    options.firstFrame = options.lastFrame = 0;  // a range of the frames that can be drawn
    EXPECT_TRUE(framesAreDrawable(options, schedule, error));

    // Two values whose largest would together reach too far, never at one frame.
    options.firstFrame = 0;
    options.lastFrame = 4;
    schedule.sweeps = {{XPosition, 0, 6e34}, {ZPosition, 6e34, 0}};
    EXPECT_TRUE(framesAreDrawable(options, schedule, error)) << error;
    schedule.sweeps = {{XPosition, 0, 6e34}, {ZPosition, 6e34, 6e34}};
    EXPECT_FALSE(framesAreDrawable(options, schedule, error));
    EXPECT_EQ(error, "frame 3: Z Position 6e+34 is too large to draw");

    schedule.sweeps = {{Height, 1, 1e38}};
    options.sequence = false;  // the one frame of a run without --frames is not named
    options.firstFrame = options.lastFrame = 4;
    EXPECT_FALSE(framesAreDrawable(options, schedule, error));
    EXPECT_EQ(error, "Height 1e+38 is too large to draw");
}

}  // namespace
