// modeler-render's animation logic without a display: keyed values between and
// around keys, camera values by name and unit, farm parts, the values file's
// header and rows, and the command lines of keys, videos and parts.
#include "export/values/values_csv.h"
#include "lamp/camera_values.h"
#include "render/cli/frame_part.h"
#include "render/cli/render_options.h"
#include "render/cli/usage_text.h"
#include "render/cli/value_columns.h"
#include "render/sequence/frame_schedule.h"
#include "render/sequence/keyframes.h"
#include "view/orbit_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The tests here work on two levels: some call the library functions directly with hand-made keys,
// schedules and cameras, others pass whole argument lists to parseCommandLine and read the options
// or the error that comes back. Both levels meet in the same numbers. Angles are radians once
// stored and degrees on the command line and in the values file, frames count from 0, and a part
// is a run of frames with both ends included. Keyed values are worked out first, sweeps then
// replace them and sets come last. No test leaves state behind for another, so they can run in any
// order.
constexpr double kPi = 3.14159265358979323846;

// Camera angles are stored in radians, so the angle keys below go through this: deg(180) is kPi.
double deg(double degrees) { return degrees * kPi / 180; }

// Each row asks keyedValue for one frame of one key list and compares it with a value worked out
// by hand. The smooth rows follow from the middle slope of 1.5: halfway through a piece 10 frames
// long, the curve is the mean of the ends plus 10 * (left slope - right slope) / 8. That gives 5 -
// 15/8 = 3.125 at frame 5 and 25 + 15/8 = 26.875 at frame 15.
TEST(Keyframes, ValuesAtAndBetweenKeys) {
    const std::vector<KeyPoint> rise = {{0, 0}, {10, 10}, {20, 40}};
    // The value rises to 10 and falls again, so the slopes on the two sides of the middle key have
    // opposite signs and its own slope is 0. Both ends of the first piece are then flat, and its
    // middle is the plain mean, 5.
    const std::vector<KeyPoint> peak = {{0, 0}, {10, 10}, {30, 0}};
    // The plain difference is -340 degrees. As an angle the short way is +20, so halfway is 360
    // and not 180. The result is not brought back under a full turn between keys, though at the
    // key itself it is the key's own 10 degrees.
    const std::vector<KeyPoint> wrap = {{0, deg(350)}, {10, deg(10)}};
    // From -20 to 340 is exactly one full turn, which counts as no movement, so frame 6 still
    // gives -20.
    const std::vector<KeyPoint> back = {{0, deg(10)}, {4, deg(-20)}, {8, deg(340)}};
    // Key values that differ by more than one show that a step never passes through the values
    // between: frame 9.9 still gives 0, and frame 10 gives 2.
    const std::vector<KeyPoint> mood = {{0, 0}, {10, 2}, {20, 3}};
    const struct {
        const char* name;
        // A reference to one of the vectors above, which have to be declared before the table and
        // outlive it.
        const std::vector<KeyPoint>& keys;
        ValueKind kind;
        Interpolation interpolation;
        double frame;
        double value;
    } cases[] = {
        {"linear, first piece", rise, ValueKind::Level, Interpolation::Linear, 5, 5},
        {"linear, second piece", rise, ValueKind::Level, Interpolation::Linear, 15, 25},
        {"before the first key the first holds", rise, ValueKind::Level, Interpolation::Smooth, -3,
         0},
        {"after the last key the last holds", rise, ValueKind::Level, Interpolation::Smooth, 99,
         40},
        {"at a key exactly its value", rise, ValueKind::Level, Interpolation::Smooth, 10, 10},
        // Flat at the ends, slope 3(10+10)/(30/1 + 30/3) = 1.5 at the middle key.
        {"smooth, first piece", rise, ValueKind::Level, Interpolation::Smooth, 5, 3.125},
        {"smooth, second piece", rise, ValueKind::Level, Interpolation::Smooth, 15, 26.875},
        {"a turning key is flat", peak, ValueKind::Level, Interpolation::Smooth, 5, 5},
        {"350 to 10 degrees goes through 0", wrap, ValueKind::Angle, Interpolation::Linear, 5,
         deg(360)},
        {"and lands on the key's own value", wrap, ValueKind::Angle, Interpolation::Linear, 10,
         deg(10)},
        {"-20 to 340 degrees is no turn at all", back, ValueKind::Angle, Interpolation::Linear, 6,
         deg(-20)},
        {"a level value goes the long way", wrap, ValueKind::Level, Interpolation::Linear, 5,
         deg(180)},
        {"a step takes the last key at or before", mood, ValueKind::Step, Interpolation::Smooth,
         9.9, 0},
        {"a step at its key", mood, ValueKind::Step, Interpolation::Linear, 10, 2},
        {"a step after the last key", mood, ValueKind::Step, Interpolation::Smooth, 25, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(keyedValue(c.keys, c.kind, c.interpolation, c.frame), c.value, 1e-9);
    }
}

// Samples the smooth curve between neighbouring keys for overshoot, then compares the slopes just
// left and right of each key, where two pieces meet.
TEST(Keyframes, SmoothStaysWithinEachPairOfKeysAndHasOneSlopeAtEach) {
    // Uneven spacing and a sharp rise next to a slow one: a plain cubic spline overshoots here.
    const std::vector<KeyPoint> keys = {{0, 0}, {3, 9}, {20, 10}, {24, 2}};
    // The bound is k + 1 < size, since size() - 1 on an unsigned size would wrap round for an
    // empty list.
    for (size_t k = 0; k + 1 < keys.size(); ++k) {
        // The pair may rise or fall, as the last one does from 10 to 2, so the bounds are sorted
        // first.
        const double low = std::min(keys[k].value, keys[k + 1].value);
        const double high = std::max(keys[k].value, keys[k + 1].value);
        // A step of 0.125 has an exact binary form, so f gathers no rounding error and lands on
        // the closing key itself.
        for (double f = keys[k].frame; f <= keys[k + 1].frame; f += 0.125) {
            const double v = keyedValue(keys, ValueKind::Level, Interpolation::Smooth, f);
            // The 1e-12 allows for rounding in the curve's arithmetic, not for a visible
            // overshoot.
            EXPECT_GE(v, low - 1e-12) << "frame " << f;
            EXPECT_LE(v, high + 1e-12) << "frame " << f;
        }
    }
    // Small enough that the curve's bend hardly changes the two slopes, large enough that rounding
    // does not swamp them. The 1e-4 tolerance below covers what is left of both errors.
    const double h = 1e-6;
    for (const KeyPoint& key : keys) {
        auto at = [&keys](double f) {
            return keyedValue(keys, ValueKind::Level, Interpolation::Smooth, f);
        };
        // At the first key this side lies before the keys, where the value is held and the slope
        // is 0. The check then requires the curve to start flat; at the last key the right side
        // does the same for its end.
        const double left = (at(key.frame) - at(key.frame - h)) / h;
        const double right = (at(key.frame + h) - at(key.frame)) / h;
        EXPECT_NEAR(left, right, 1e-4) << "key at frame " << key.frame;
    }
    // The middle keys are not flat: the curve moves through them.
    EXPECT_GT(keyedValue(keys, ValueKind::Level, Interpolation::Smooth, 3.5), 9);
}

// Two keys hold a step, a level and two angles at once, so one call shows that the kind is chosen
// for each value and not for the whole key.
TEST(Keyframes, EveryValueOfAKeyIsInterpolatedByItsKind) {
    SceneValues a{}, b{};
    a[Mood] = 1;
    b[Mood] = 3;
    a[ElbowPitch] = 0;
    b[ElbowPitch] = 90;
    // 300 to 20 degrees is -280 the plain way and +80 the short way, so the midpoint is 340.
    a[cameraValueId(Azimuth)] = deg(300);
    b[cameraValueId(Azimuth)] = deg(20);
    // A camera dragged just below the horizon keeps 2*pi less a little.
    a[cameraValueId(Elevation)] = deg(350);
    // The short way from 350 is +20 through the horizon, with 360 halfway. The plain way would
    // pass through 180.
    b[cameraValueId(Elevation)] = deg(10);
    const std::vector<SceneKey> keys = {{0, a}, {10, b}};
    // Frame 5 lies halfway between the keys at 0 and 10. Mood is a step and so stays at the first
    // key's 1.
    const SceneValues mid = keyedValues(keys, Interpolation::Linear, 5);
    EXPECT_EQ(mid[Mood], 1);
    EXPECT_DOUBLE_EQ(mid[ElbowPitch], 45);
    EXPECT_NEAR(mid[cameraValueId(Azimuth)], deg(340), 1e-12);
    EXPECT_NEAR(mid[cameraValueId(Elevation)], deg(360), 1e-12) << "not over the top";
    EXPECT_EQ(keyedValues(keys, Interpolation::Smooth, 10)[Mood], 3);
}

// Three controls show the order. The keys alone would give 50, 20 and 1.5 at frame 5; the sweep
// replaces the 20 and the set replaces the 1.5.
TEST(FrameSchedule, KeysThenSweepsThenSets) {
    SceneSchedule schedule;
    // Eleven frames make ten steps, so the sweep ends on frame 10, the same frame as the last key.
    schedule.frameCount = 11;
    SceneValues a{}, b{};
    b[ElbowPitch] = 100;
    b[BasePitch] = 40;
    b[Height] = 3;
    schedule.keys = {{0, a}, {10, b}};
    schedule.interpolation = Interpolation::Linear;
    // Halfway from 0 to 10 is 5, where the keys would give 20.
    schedule.sweeps = {{BasePitch, 0, 10}};
    // Height is set but not swept here; the command line refuses a control that is given both
    // ways.
    schedule.settings = {{Height, 2}};
    const SceneValues at = sceneValuesAtFrame(schedule, 5);
    EXPECT_DOUBLE_EQ(at[ElbowPitch], 50);
    EXPECT_DOUBLE_EQ(at[BasePitch], 5);
    EXPECT_EQ(at[Height], 2);
}

// Takes each camera name through lookup, name, unit and both unit conversions, then carries a
// camera through SceneValues and back.
TEST(CameraValues, NamesUnitsAndTheCameraFields) {
    const struct {
        const char* name;
        const char* unit;
        double commandLine;
        double stored;
    } cases[] = {
        {"elevation", "degrees", 90, kPi / 2}, {"azimuth", "degrees", 180, kPi},
        {"twist", "degrees", -45, -kPi / 4},   {"dolly", "world units", -12, -12},
        {"look-x", "world units", 1.5, 1.5},   {"look-y", "world units", -1, -1},
        {"look-z", "world units", 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only a start value. In rows past the first, a lookup that returned true without writing
        // its result would fail the name check below.
        CameraValue value = Elevation;
        ASSERT_TRUE(findCameraValue(c.name, value));
        EXPECT_STREQ(cameraValueName(value), c.name);
        EXPECT_STREQ(cameraValueUnit(value), c.unit);
        // Converted in both directions, so the two functions are held to the same factor: 90 on
        // the command line is kPi / 2 stored, and kPi / 2 is shown as 90.
        EXPECT_NEAR(cameraValueFromCommandLine(value, c.commandLine), c.stored, 1e-12);
        EXPECT_NEAR(cameraValueForCommandLine(value, c.stored), c.commandLine, 1e-9);
    }
    CameraValue value = Elevation;
    // An unknown name is reported by the return value, which is how the parser can go on to refuse
    // it.
    EXPECT_FALSE(findCameraValue("zoom", value));

    OrbitCamera camera;
    // 0.5, -7 and 2 have exact float forms, so the copies can be compared with EXPECT_EQ after the
    // trip.
    camera.elevation = 0.5f;
    camera.dolly = -7;
    camera.lookAt[2] = 2;
    SceneValues values{};
    storeCameraValues(camera, values);
    OrbitCamera copy;
    applyCameraValues(values, copy);
    EXPECT_EQ(copy.elevation, 0.5f);
    EXPECT_EQ(copy.azimuth, camera.azimuth);
    EXPECT_EQ(copy.dolly, -7.0f);
    EXPECT_EQ(copy.lookAt[2], 2.0f);
    // A camera that has been given values must be marked as changed.
    EXPECT_TRUE(copy.dirty);
}

TEST(FrameParts, PartsCoverEveryFrameOnceInOrder) {
    const struct {
        int frames, parts;
    } cases[] = {{120, 4}, {10, 3}, {7, 7}, {3, 5}, {1, 1}, {2000000000, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frames) + " frames in " + std::to_string(c.parts));
        int next = 0;
        for (int i = 0; i < c.parts; ++i) {
            int first = 0, last = 0;
            framesOfPart({i, c.parts}, c.frames, first, last);
            EXPECT_EQ(first, next);
            EXPECT_GE(last, first - 1);
            next = last + 1;
        }
        EXPECT_EQ(next, c.frames);
    }
    int first = 0, last = 0;
    framesOfPart({1, 4}, 10, first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);

    FramePart part;
    std::string error;
    EXPECT_TRUE(readFramePart("3/4", part, error));
    EXPECT_EQ(part.index, 3);
    EXPECT_EQ(part.count, 4);
    for (const char* bad : {"4/4", "-1/4", "0/0", "1", "1/", "a/4", "1/4/2", " 1/4"})
        EXPECT_FALSE(readFramePart(bad, part, error)) << bad;
}

// The header and the rows come from separate functions, so their columns must keep the same order:
// the frame, the seven camera values, then the controls.
TEST(ValuesFile, HeaderNamesEveryValueAndRowsUseCommandLineUnits) {
    const std::string header = valuesCsvHeader(valueColumnNames());
    // rfind with position 0 tries a match at the start only, so this reads as "starts with".
    EXPECT_EQ(header.rfind("frame,elevation,azimuth,twist,dolly,look-x,look-y,look-z,"
                           "X Position,Y Position,",
                           0),
              0u)
        << header;
    // The name holds commas, so it has to stand in quotes or it would split into several columns.
    EXPECT_NE(header.find(",\"Mood [normal,happy,angry,depressed]\","), std::string::npos);
    EXPECT_NE(header.find(",Light Blue value\n"), std::string::npos);
    // A quote inside a field is doubled and the field is quoted; a blank at the edge is enough for
    // quoting as well.
    EXPECT_EQ(csvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvField(" edge"), "\" edge\"");

    SceneValues values{};
    values[cameraValueId(Azimuth)] = kPi;
    values[cameraValueId(Dolly)] = -20;
    values[LightBlue] = 2.5;
    // Azimuth is stored as kPi and written as 180, with six decimals. After the frame come 24
    // numbers, 7 for the camera and 17 for the controls.
    EXPECT_EQ(valuesCsvRow(7, valueColumnNumbers(values)),
              "7,0.000000,180.000000,0.000000,-20.000000,0.000000,0.000000,0.000000,"
              "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,"
              "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,"
              "2.500000\n");
}

TEST(AnimationCommandLine, KeysCameraValuesVideosAndParts) {
    CommandLine line = parseCommandLine({"--key", "30=b.pos", "--key=0=a.pos", "--values", "v.csv",
                                         "--interpolate", "linear", "--sweep", "azimuth=0:90",
                                         "--set", "look-y=1.5"});
    ASSERT_EQ(line.action, CommandLineAction::Render) << line.error;
    const RenderOptions& o = line.options;
    ASSERT_EQ(o.keys.size(), 2u);
    EXPECT_EQ(o.keys[0].frame, 0);
    EXPECT_EQ(o.keys[1].path, "b.pos");
    EXPECT_TRUE(o.sequence);
    EXPECT_EQ(o.frameCount, 31) << "the sequence ends at the last key";
    EXPECT_EQ(o.lastFrame, 30);
    EXPECT_EQ(o.interpolation, Interpolation::Linear);
    ASSERT_EQ(o.sweeps.size(), 1u);
    EXPECT_EQ(o.sweeps[0].index, cameraValueId(Azimuth));
    EXPECT_NEAR(o.sweeps[0].to, kPi / 2, 1e-12);
    ASSERT_EQ(o.settings.size(), 1u);
    EXPECT_EQ(o.settings[0].index, cameraValueId(LookY));

    line = parseCommandLine({"--frames", "10", "--part", "1/4", "--bmp", "f-#.bmp"});
    ASSERT_EQ(line.action, CommandLineAction::Render) << line.error;
    EXPECT_EQ(line.options.firstFrame, 2);
    EXPECT_EQ(line.options.lastFrame, 4);
    line = parseCommandLine({"--frames", "2", "--part", "0/3", "--bmp", "f-#.bmp"});
    ASSERT_EQ(line.action, CommandLineAction::Render) << line.error;
    EXPECT_LT(line.options.lastFrame, line.options.firstFrame) << "an empty part";

    // A file per frame splits; one animated file takes --range, not --part.
    line = parseCommandLine({"--frames", "8", "--part", "1/4", "--gltf", "g-#.glb"});
    ASSERT_EQ(line.action, CommandLineAction::Render) << line.error;
    line = parseCommandLine({"--frames", "8", "--range", "2:3", "--gltf", "g.glb"});
    ASSERT_EQ(line.action, CommandLineAction::Render) << line.error;

    line = parseCommandLine({"--frames", "4", "--video", "a.mp4", "--fps", "25", "--strict"});
    ASSERT_EQ(line.action, CommandLineAction::Render) << line.error;
    EXPECT_EQ(line.options.fps, 25);
    EXPECT_TRUE(line.options.strict);
    line = parseCommandLine({"--frames", "4", "--html", "a.html", "--fps", "12.5"});
    ASSERT_EQ(line.action, CommandLineAction::Render) << line.error;
    EXPECT_EQ(line.options.fps, 12.5) << "an animated page plays at --fps";
    line = parseCommandLine({"--frames", "8", "--part", "1/4", "--html", "h-#.html"});
    ASSERT_EQ(line.action, CommandLineAction::Render) << line.error;
    for (const char* fps : {"0.1", "1000"}) {
        line = parseCommandLine({"--frames", "4", "--video", "a.mp4", "--fps", fps});
        ASSERT_EQ(line.action, CommandLineAction::Render) << line.error;
        EXPECT_EQ(line.options.fps, std::stod(fps));
    }

    const struct {
        std::vector<std::string> args;
        const char* problem;
    } bad[] = {
        {{"--ray", "a.ray", "--set", "zoom=1"}, "\"zoom\" is not a control index"},
        {{"--ray", "a#.ray", "--key", "-1=a.pos"}, "a key's frame is 0 or more"},
        {{"--ray", "a#.ray", "--key", "3=a.pos", "--key", "3=b.pos"}, "frame 3 is keyed twice"},
        {{"--ray", "a#.ray", "--key", "3"}, "is not FRAME=FILE"},
        {{"--ray", "a#.ray", "--key", "3="}, "needs a position file name"},
        {{"--ray", "a#.ray", "--key", "99999999999=a.pos"}, "99999999999 is too large"},
        {{"--ray", "a#.ray", "--frames", "3", "--part", "1/99999999999"},
         "99999999999 is too large"},
        {{"--ray", "a#.ray", "--frames", "3", "--part", "-99999999999/2"}, "is too small"},
        {{"--ray", "a#.ray", "--key", "3=a.pos", "p.pos"}, "cannot be given with --key"},
        {{"--ray", "a#.ray", "--key", "3=a.pos", "--interpolate", "cubic"},
         "--interpolate \"cubic\" is not linear or smooth"},
        {{"--ray", "a#.ray", "--frames", "3", "--part", "4/4"}, "within 0..3"},
        {{"--ray", "a#.ray", "--frames", "3", "--part", "0/0"}, "at least 1 part"},
        {{"--ray", "a.ray", "--part", "0/2"}, "--part needs --frames N or --key"},
        {{"--ray", "a#.ray", "--frames", "3", "--part", "0/2", "--range", "0:1"},
         "give one of them"},
        {{"--video", "a.mp4", "--frames", "3", "--range", "0:1"}, "cannot be split with --range"},
        {{"--video", "a.mp4", "--frames", "3", "--part", "0/2"}, "cannot be split with --part"},
        {{"--gltf", "a.glb", "--frames", "8", "--part", "1/4"}, "--part cannot split"},
        {{"--gltf", "a.glb", "--frames", "8", "--part", "0/1"}, "--part cannot split"},
        {{"--html", "a.html", "--frames", "8", "--part", "1/4"},
         "--html a.html: a name without # is one animated file of the run, which --part cannot split"},
        {{"--video", "a.mp4", "--fps", "0"}, "must be within 0.1..1000"},
        {{"--video", "a.mp4", "--fps", "-5"}, "must be within 0.1..1000"},
        {{"--video", "a.mp4", "--fps", "0.0002"}, "--fps 0.0002: frames per second must be"},
        {{"--video", "a.mp4", "--fps", "0.00001"}, "must be within 0.1..1000"},
        {{"--video", "a.mp4", "--fps", "0.0999"}, "must be within 0.1..1000"},
        {{"--video", "a.mp4", "--fps", "1000.5"}, "must be within 0.1..1000"},
        {{"--video", "a.mp4", "--fps", "1e9"}, "must be within 0.1..1000"},
        {{"--video", "a.mp4", "--fps", "fast"}, "is not a number"},
        {{"--video", "a.mp4", "--fps", "25fps"}, "--fps \"25fps\" is not a number"},
        {{"--video", "a.mp4", "--fps", "inf"},
         "--fps inf: frames per second must be within 0.1..1000"},
        {{"--video", "a.mp4", "--fps", "-Infinity"}, "--fps -Infinity: frames per second must be"},
        {{"--video", "a.mp4", "--fps", "nan"}, "--fps nan: frames per second must be within"},
        {{"--video", "a.mp4", "--fps", "1e400"}, "--fps 1e400: frames per second must be within"},
        {{"--bmp", "a.bmp", "--fps", "25"}, "--fps needs --video"},
        {{"--html", "a.html", "--fps", "25"}, "--fps needs --video FILE or an animated --html"},
        {{"--html", "a-#.html", "--frames", "3", "--fps", "25"},
         "--fps needs --video FILE or an animated --html"},
        {{"--ray", "a#.ray", "--frames", "3", "--sweep", "5=0:1", "--interpolate", "linear"},
         "--interpolate needs --key"},
        {{"--ray", "a#.ray", "--frames", "3", "--set", "5=1", "--sweep", "5=0:1"},
         "control 5 is given both --set and --sweep"},
        {{"--ray", "a#.ray", "--frames", "3", "--sweep", "azimuth=0:1", "--sweep", "azimuth=1:2"},
         "azimuth is swept twice"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CommandLine parsed = parseCommandLine(c.args);
        EXPECT_EQ(parsed.action, CommandLineAction::Refuse);
        EXPECT_NE(parsed.error.find(c.problem), std::string::npos) << parsed.error;
    }
}

TEST(AnimationCommandLine, HelpNamesTheCameraValuesAndTheOrder) {
    const std::string help = usageText();
    for (const char* text : {"elevation", "look-z", "degrees", "world units", "--key FRAME=FILE",
                             "--interpolate", "--values FILE", "--video FILE", "--fps",
                             "--part I/P", "--strict", "then sweeps, then sets",
                             "in a sequence --video, --values or a --gltf or --html name"})
        EXPECT_NE(help.find(text), std::string::npos) << text;
}

}  // namespace
