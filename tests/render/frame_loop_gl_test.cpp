// The frame loop in an offscreen context, with outputs that record what they are
// given: each draw is made once a frame and handed to every output that asked
// for it, in the order picture, ray scene, capture; the values go before any
// drawing; a frame is committed by every output once all took it; the outputs
// are opened before the first frame and finished after the last, or abandoned
// when one fails, with the failed frame committed by none.
#include "lamp/lamp_pose.h"
#include "render/cli/render_options.h"
#include "render/run/frame_loop.h"
#include "render/run/output.h"
#include "render/run/scene_loading.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;
constexpr int kFrames = 3;

using Pixels = std::vector<unsigned char>;

// What every fake output was given, one line a call, in the order of the calls.
struct CallLog {
    std::vector<std::string> calls;
};

class RecordingOutput : public Output {
public:
    RecordingOutput(std::string name, FrameNeed need, CallLog& log, int failAtFrame = -1)
        : name(std::move(name)), frameNeed(need), log(log), failAtFrame(failAtFrame) {}

    FrameNeed need() const override { return frameNeed; }
    bool open(std::string&) override { return note("open"); }
    bool start(std::string&) override { return note("start"); }
    bool write(const FrameForOutput& frame, std::string& error) override {
        note("take " + std::to_string(frame.frame));
        frames.push_back(frame.frame);
        valuesGiven.push_back(frame.values ? *frame.values : SceneValues{});
        pictures.push_back(frame.pixels ? *frame.pixels : Pixels());
        sizes.push_back({frame.width, frame.height});
        shapes.push_back(frame.capture ? frame.capture->shapes.size() : 0);
        rayScenes.push_back(frame.rayScene ? *frame.rayScene : std::string());
        if (frame.frame != failAtFrame)
            return true;
        error = "cannot write " + name + ": test failure";
        return false;
    }
    bool commitFrame(std::string&) override { return note("commit"); }
    bool finish(std::string&) override { return note("finish"); }
    void abandon() override { note("abandon"); }

    std::vector<int> frames;
    std::vector<SceneValues> valuesGiven;
    std::vector<Pixels> pictures;
    std::vector<std::pair<int, int>> sizes;
    std::vector<size_t> shapes;
    std::vector<std::string> rayScenes;

private:
    bool note(const std::string& call) {
        log.calls.push_back(name + " " + call);
        return true;
    }

    std::string name;
    FrameNeed frameNeed;
    CallLog& log;
    int failAtFrame;
};

RenderOptions sequenceOptions(std::vector<std::string> more = {"--jobs", "1"}) {
    std::vector<std::string> args = {"--frames", std::to_string(kFrames), "--size",
                                     std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                     "--set", "12=1", "--set", "13=1", "-q", "--bmp", "f-#.bmp"};
    args.insert(args.end(), more.begin(), more.end());
    const CommandLine line = parseCommandLine(args);
    EXPECT_EQ(line.action, CommandLineAction::Render) << line.error;
    return line.options;
}

SceneSchedule scheduleOf(const RenderOptions& options) {
    SceneSchedule schedule;
    std::string error;
    EXPECT_TRUE(loadSchedule(options, schedule, error)) << error;
    return schedule;
}

TEST(FrameLoopGl, EachDrawGoesToTheOutputsThatAskedForIt) {
    lampAnimationState() = LampAnimationState();
    const RenderOptions options = sequenceOptions();
    const SceneSchedule schedule = scheduleOf(options);
    CallLog log;
    RecordingOutput picture("picture", FrameNeed::Picture, log);
    RecordingOutput ray("ray", FrameNeed::RayScene, log);
    RecordingOutput capture("capture", FrameNeed::Capture, log);
    RecordingOutput samePicture("picture2", FrameNeed::Picture, log);
    RecordingOutput values("values", FrameNeed::Values, log);
    ASSERT_EQ(runOutputs(options, schedule, {&picture, &ray, &capture, &samePicture, &values}), 0);

    std::vector<std::string> expected = {"picture open", "ray open", "capture open",
                                         "picture2 open", "values open"};
    for (int frame = 0; frame < kFrames; ++frame) {
        expected.push_back("values take " + std::to_string(frame));
        expected.push_back("values commit");
    }
    for (const char* drawn : {"picture", "ray", "capture", "picture2"})
        expected.push_back(std::string(drawn) + " start");
    for (int frame = 0; frame < kFrames; ++frame) {
        const std::string n = std::to_string(frame);
        for (const std::string& call :
             {"picture take " + n, "picture2 take " + n, "ray take " + n, "capture take " + n})
            expected.push_back(call);
        for (const char* drawn : {"picture", "ray", "capture", "picture2"})
            expected.push_back(std::string(drawn) + " commit");
    }
    for (const char* finished : {"picture", "ray", "capture", "picture2", "values"})
        expected.push_back(std::string(finished) + " finish");
    EXPECT_EQ(log.calls, expected);

    const std::vector<int> allFrames = {0, 1, 2};
    for (const RecordingOutput* output : {&picture, &ray, &capture, &samePicture, &values}) {
        EXPECT_EQ(output->frames, allFrames);
        for (int frame = 0; frame < kFrames; ++frame)
            EXPECT_EQ(output->valuesGiven[size_t(frame)], sceneValuesAtFrame(schedule, frame));
    }
    // Only what each asked for: pixels to the pictures, the shapes to the capture.
    for (int frame = 0; frame < kFrames; ++frame) {
        const size_t f = size_t(frame);
        EXPECT_EQ(picture.pictures[f].size(), size_t(kWidth) * kHeight * 3);
        EXPECT_EQ(picture.sizes[f], std::make_pair(kWidth, kHeight));
        EXPECT_TRUE(samePicture.pictures[f] == picture.pictures[f]) << "one draw for both";
        EXPECT_GT(capture.shapes[f], 0u);
        for (const RecordingOutput* other : {&ray, &capture, &values})
            EXPECT_TRUE(other->pictures[f].empty());
        for (const RecordingOutput* other : {&picture, &ray, &values})
            EXPECT_EQ(other->shapes[f], 0u);
        EXPECT_EQ(ray.rayScenes[f].rfind("KVQ-raytracer 1.0\n", 0), 0u) << ray.rayScenes[f];
        for (const RecordingOutput* other : {&picture, &capture, &values})
            EXPECT_TRUE(other->rayScenes[f].empty());
    }
    // The poke plays over the frames: each frame is a draw of its own.
    EXPECT_TRUE(picture.pictures[0] != picture.pictures[2]);

    // The later draws of a frame leave what the next frame inherits as the picture's
    // own draw would: the pictures are those of a run that draws nothing else (in a
    // process of its own, whose action clock starts at its start).
    lampAnimationState() = LampAnimationState();
    CallLog aloneLog;
    RecordingOutput alone("alone", FrameNeed::Picture, aloneLog);
    ASSERT_EQ(runOutputs(options, schedule, {&alone}), 0);
    EXPECT_TRUE(alone.pictures == picture.pictures);
}

TEST(FrameLoopGl, AFailedFrameAbandonsEveryOutput) {
    const RenderOptions options = sequenceOptions();
    const SceneSchedule schedule = scheduleOf(options);
    CallLog log;
    RecordingOutput picture("picture", FrameNeed::Picture, log);
    RecordingOutput capture("capture", FrameNeed::Capture, log, 1);
    RecordingOutput values("values", FrameNeed::Values, log);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runOutputs(options, schedule, {&picture, &capture, &values}), 1);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("modeler-render: frame 1: cannot write capture: test failure"),
              std::string::npos)
        << messages;
    EXPECT_EQ(picture.frames, (std::vector<int>{0, 1}));
    EXPECT_EQ(capture.frames, (std::vector<int>{0, 1}));
    const std::vector<std::string> tail(log.calls.end() - 5, log.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"picture take 1", "capture take 1", "picture abandon",
                                              "capture abandon", "values abandon"}))
        << "frame 1 committed by none";
    for (const std::string& call : log.calls)
        EXPECT_EQ(call.find("finish"), std::string::npos) << call;
}

}  // namespace

