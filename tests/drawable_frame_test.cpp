// The check that a frame's drawing keeps its numbers within a float, from the
// frame's values alone, as both programs make it: the values that carry the
// drawing too far are named, the ones a float holds and the drawing does not
// overflow pass.
#include "lamp/camera_values.h"
#include "lamp/drawable_frame.h"
#include "render/sequence/frame_schedule.h"
#include "view/orbit_camera.h"
#include "support/start_up_values.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <map>
#include <string>

namespace {

constexpr int kDolly = cameraValueId(Dolly);
constexpr int kLookX = cameraValueId(LookX);
constexpr int kLookY = cameraValueId(LookY);
constexpr int kAzimuth = cameraValueId(Azimuth);
constexpr int kElevation = cameraValueId(Elevation);
const double kInfinity = std::numeric_limits<double>::infinity();

TEST(DrawableFrame, ValuesThatCarryTheDrawingBeyondAFloatAreNamed) {
    const struct {
        const char* name;
        std::map<int, double> values;
        const char* problem;
    } cases[] = {
        {"Height, which the lamp's every frame multiplies", {{Height, 1e38}},
         "Height 1e+38 is too large to draw"},
        {"a Height a float holds but the lamp's reach does not", {{Height, -1e34}},
         "Height -1e+34 is too large to draw"},
        {"the lamp's position", {{XPosition, 2e35}}, "X Position 2e+35 is too large to draw"},
        {"the camera's distance", {{kDolly, 3e38}}, "dolly 3e+38 is too large to draw"},
        {"the look-at point, the furthest of two", {{kLookX, 2e36}, {kDolly, -1e36}},
         "look-x 2e+36 is too large to draw"},
        {"two positions that only together reach too far", {{XPosition, 6e34}, {ZPosition, 5e34}},
         "X Position 6e+34 is too large to draw"},
        {"the eye and the lamp together", {{kLookY, 3e34}, {Height, 2e33}},
         "Height 2e+33 is too large to draw"},
        {"an angle beyond a float", {{kElevation, 1e300}}, "elevation 1e+300 is too large to draw"},
        {"a light beyond a float", {{LightRed, kInfinity}},
         "Light Red value inf is too large to draw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        EXPECT_FALSE(frameIsDrawable(startUpWith(c.values), problem));
        EXPECT_EQ(problem, c.problem);
    }
}

TEST(DrawableFrame, ValuesAFloatHoldsThatTheDrawingDoesNotOverflowPass) {
    const struct {
        const char* name;
        std::map<int, double> values;
    } cases[] = {
        {"the start-up pose", {}},
        {"the tallest lamp within reach", {{Height, 2.4e33}}},
        {"a far lamp and a far eye", {{XPosition, 4e34}, {kDolly, -4e34}, {kLookY, 1e34}}},
        {"angles and lights any float holds (turns and colours never overflow)",
         {{BaseRotation, FLT_MAX}, {Reel, -FLT_MAX}, {Animation, FLT_MAX}, {Mood, -FLT_MAX},
          {LightBlue, FLT_MAX}, {kAzimuth, 1e38}, {kElevation, -1e38}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        EXPECT_TRUE(frameIsDrawable(startUpWith(c.values), problem)) << problem;
    }
}

}  // namespace
