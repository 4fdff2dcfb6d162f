// The frame loop's worker processes against the run's own process, in a test
// program of its own: a worker is forked from a process that has made no
// OpenGL context yet, so every run with workers comes before the runs without.
#include "lamp/lamp_pose.h"
#include "render/cli/render_options.h"
#include "render/run/frame_loop.h"
#include "render/run/output.h"
#include "render/run/scene_loading.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 3;

using Pixels = std::vector<unsigned char>;

// What an output was given, frame by frame.
class KeepingOutput : public Output {
public:
    explicit KeepingOutput(FrameNeed need) : frameNeed(need) {}

    FrameNeed need() const override { return frameNeed; }
    bool open(std::string&) override { return true; }
    bool write(const FrameForOutput& frame, std::string&) override {
        frames.push_back(frame.frame);
        pictures.push_back(frame.pixels ? *frame.pixels : Pixels());
        rayScenes.push_back(frame.rayScene ? *frame.rayScene : std::string());
        shapes.push_back(frame.capture ? frame.capture->shapes.size() : 0);
        return true;
    }

    std::vector<int> frames;
    std::vector<Pixels> pictures;
    std::vector<std::string> rayScenes;
    std::vector<size_t> shapes;

private:
    FrameNeed frameNeed;
};

struct RunGiven {
    std::vector<int> frames;
    std::vector<Pixels> pictures;
    std::vector<std::string> rayScenes;
    std::vector<size_t> shapes;
};

RunGiven runWith(const std::string& mode, const std::string& jobs) {
    lampAnimationState() = LampAnimationState();
    const CommandLine line = parseCommandLine(
        {"--frames", std::to_string(kFrames), "--size", "40x30", "--set", "12=1", "--set", "13=1",
         "-q", "--bmp", "f-#.bmp", "--jobs", jobs, "--mode", mode, "--antialias", "2"});
    EXPECT_EQ(line.action, CommandLineAction::Render) << line.error;
    SceneSchedule schedule;
    std::string error;
    EXPECT_TRUE(loadSchedule(line.options, schedule, error)) << error;
    KeepingOutput picture(FrameNeed::Picture), ray(FrameNeed::RayScene),
        capture(FrameNeed::Capture);
    EXPECT_EQ(runOutputs(line.options, schedule, {&picture, &ray, &capture}), 0) << jobs;
    EXPECT_EQ(ray.frames, picture.frames);
    EXPECT_EQ(capture.frames, picture.frames);
    return {picture.frames, picture.pictures, ray.rayScenes, capture.shapes};
}

}  // namespace

// Worker processes give the outputs what the run's own process draws, frame by
// frame in order, whatever the frames each worker is handed (one frame a block
// with as many workers as frames), in every draw mode.
TEST(FrameWorkersGl, WorkersGiveWhatOneProcessDraws) {
    const std::vector<std::string> modes = {"normal", "flat", "wireframe"};
    std::map<std::string, std::vector<RunGiven>> byWorkers;
    for (const std::string& mode : modes)
        for (const char* jobs : {"2", "3"})
            byWorkers[mode].push_back(runWith(mode, jobs));
    for (const std::string& mode : modes) {
        const RunGiven alone = runWith(mode, "1");
        ASSERT_EQ(alone.frames, (std::vector<int>{0, 1, 2}));
        EXPECT_TRUE(alone.pictures[0] != alone.pictures[2]) << "the poke plays over the frames";
        for (const RunGiven& run : byWorkers[mode]) {
            EXPECT_EQ(run.frames, alone.frames) << mode;
            EXPECT_TRUE(run.pictures == alone.pictures) << mode;
            EXPECT_EQ(run.rayScenes, alone.rayScenes) << mode;
            EXPECT_EQ(run.shapes, alone.shapes) << mode;
        }
    }
}
