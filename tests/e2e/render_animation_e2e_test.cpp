// modeler-render's animations end to end, with no X display: a keyed sequence
// begins and ends on the renders of its key files, a camera sweep moves the
// ray scene's transforms, the video as ffprobe and ffmpeg read it, farm parts
// give the bytes of one run, the values file, and the failures that keep files.
#include "image/bmp.h"
#include "support/render_tool.h"
#include "support/test_files.h"
#include "support/video_times.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string dataDir() {
    const char* source = std::getenv("MODELER_SOURCE_DIR");
    return source ? (fs::path(source) / "data").string() : std::string();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

class RenderAnimation : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dataDir().empty()) << "MODELER_SOURCE_DIR is not set";
        // Two poses in the normal mood with different cameras and joints.
        writeFile(dir.path("a.pos"), "0.2 3.141593 -20 0 0 0 0\n4 10\n5 30\n6 40\n");
        writeFile(dir.path("b.pos"), "0.6 4.2 -14 0 0.5 1 -0.5\n4 40\n5 300\n6 100\n9 -20\n");
    }

    RenderRun render(std::vector<std::string> args) { return runRenderTool(args, dataDir()); }

    void expectStatus(const std::vector<std::string>& args, int status) {
        const RenderRun run = render(args);
        EXPECT_EQ(run.status, status) << testing::PrintToString(args) << "\n" << run.errors;
    }

    TempDir dir;
};

TEST_F(RenderAnimation, AKeyedSequenceBeginsAndEndsOnTheRendersOfItsKeys) {
    for (const char* kind : {"smooth", "linear"}) {
        SCOPED_TRACE(kind);
        const std::string folder = dir.path(kind);
        fs::create_directory(folder);
        expectStatus({"-q", "--key", "0=" + dir.path("a.pos"), "--key", "6=" + dir.path("b.pos"),
                      "--interpolate", kind, "--ray", folder + "/k-#.ray"},
                     0);
        EXPECT_TRUE(fs::exists(folder + "/k-6.ray"));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 7)
            << "the sequence ends at the last key";
    }
    expectStatus({dir.path("a.pos"), "--ray", dir.path("a.ray")}, 0);
    expectStatus({dir.path("b.pos"), "--ray", dir.path("b.ray")}, 0);
    const std::string a = readFile(dir.path("a.ray")), b = readFile(dir.path("b.ray"));
    ASSERT_NE(a, b);
    for (const char* kind : {"smooth", "linear"}) {
        SCOPED_TRACE(kind);
        const std::string folder = dir.path(kind);
        EXPECT_EQ(readFile(folder + "/k-0.ray"), a);
        EXPECT_EQ(readFile(folder + "/k-6.ray"), b);
        const std::string middle = readFile(folder + "/k-3.ray");
        EXPECT_NE(middle, a);
        EXPECT_NE(middle, b);
    }
    EXPECT_NE(readFile(dir.path("smooth/k-1.ray")), readFile(dir.path("linear/k-1.ray")))
        << "smooth eases out of the first key, linear does not";
}

TEST_F(RenderAnimation, NoOutputReplacesAFileThePoseIsReadFrom) {
    const std::string a = readFile(dir.path("a.pos"));
    const struct {
        std::vector<std::string> args;
        const char* input;
    } cases[] = {
        {{"--key", "0=" + dir.path("a.pos"), "--key", "4=" + dir.path("b.pos"), "--values",
          dir.path("a.pos")},
         "--key"},
        {{"--key", "0=" + dir.path("a.pos"), "--frames", "2", "--gltf", dir.path("a.pos")},
         "--key"},
        {{dir.path("a.pos"), "--ray", dir.path(".") + "/a.pos"}, "the position file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const RenderRun run = render(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(c.input), std::string::npos) << run.errors;
        EXPECT_EQ(readFile(dir.path("a.pos")), a);
    }
    // One key file at two frames is read twice, not written.
    expectStatus({"-q", "--key", "0=" + dir.path("a.pos"), "--key", "2=" + dir.path("a.pos"),
                  "--values", dir.path("v.csv")},
                 0);
}

TEST_F(RenderAnimation, AKeyedChangeOfMoodRestartsTheAction) {
    // Poking in the normal mood, then from frame 30 in the happy mood; the start-up camera.
    writeFile(dir.path("poke.pos"), "0.2 3.1415927 -20 0 0 0 0\n12 0\n13 1\n");
    writeFile(dir.path("happy.pos"), "0.2 3.1415927 -20 0 0 0 0\n12 1\n13 1\n");
    expectStatus({"-q", "--key", "0=" + dir.path("poke.pos"), "--key",
                  "30=" + dir.path("happy.pos"), "--frames", "33", "--ray", dir.path("k-#.ray")},
                 0);
    // A happy poke from the start: its frame 0 changes the action, frame 1 is the
    // first step after a change of mood alone, as the keyed frame 30 is.
    expectStatus(
        {"-q", "--set", "12=1", "--set", "13=1", "--frames", "4", "--ray", dir.path("h-#.ray")}, 0);
    EXPECT_EQ(readFile(dir.path("k-30.ray")), readFile(dir.path("h-1.ray")));
    EXPECT_EQ(readFile(dir.path("k-32.ray")), readFile(dir.path("h-3.ray")));
    EXPECT_NE(readFile(dir.path("k-29.ray")), readFile(dir.path("k-30.ray")));
}

TEST_F(RenderAnimation, ACameraSweepMovesTheRayScenesTransforms) {
    expectStatus({"-q", "--frames", "3", "--sweep", "azimuth=0:90", "--ray", dir.path("c-#.ray")},
                 0);
    expectStatus({"--set", "azimuth=0", "--ray", dir.path("at0.ray")}, 0);
    expectStatus({"--set", "azimuth=90", "--ray", dir.path("at90.ray")}, 0);
    const std::string first = readFile(dir.path("c-0.ray"));
    const std::string middle = readFile(dir.path("c-1.ray"));
    const std::string last = readFile(dir.path("c-2.ray"));
    EXPECT_EQ(first, readFile(dir.path("at0.ray")));
    EXPECT_EQ(last, readFile(dir.path("at90.ray")));
    EXPECT_EQ(std::set<std::string>({first, middle, last}).size(), 3u);
    // The scene stays; only the transforms, which hold the camera's view, change.
    const std::vector<std::string> from = lines(first), to = lines(last);
    ASSERT_EQ(from.size(), to.size());
    size_t changed = 0;
    for (size_t i = 0; i < from.size(); ++i)
        if (from[i] != to[i]) {
            ++changed;
            const size_t text = from[i].find_first_not_of(' ');
            EXPECT_TRUE(text > 0 && text != std::string::npos && from[i][text] == '(')
                << "not a row of a transform: " << from[i];
        }
    EXPECT_GT(changed, 10u);
}

TEST_F(RenderAnimation, TheVideoHasEveryFrameAtItsRateAndLooksLikeThePictures) {
    // Odd sides: the video pads them to even.
    expectStatus({"-q", "--frames", "6", "--sweep", "azimuth=0:90", "--sweep", "11=0:100", "--size",
                  "97x81", "--fps", "30", "--video", dir.path("v.mp4"), "--bmp",
                  dir.path("f-#.bmp")},
                 0);
    const std::string report = dir.path("probe.txt");
    ASSERT_EQ(std::system(("ffprobe -v error -count_frames -show_entries "
                           "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames "
                           "-of default=noprint_wrappers=1 " +
                           dir.path("v.mp4") + " > " + report)
                              .c_str()),
              0);
    EXPECT_EQ(readFile(report), "codec_name=h264\nwidth=98\nheight=82\npix_fmt=yuv420p\n"
                                "r_frame_rate=30/1\nnb_read_frames=6\n");
    expectEveryFrameAtItsTime(dir.path("v.mp4"), 6, 30);

    const std::string raw = dir.path("frame3.rgb");
    ASSERT_EQ(std::system(("ffmpeg -v error -i " + dir.path("v.mp4") +
                           " -vf 'select=eq(n\\,3)' -frames:v 1 -f rawvideo -pix_fmt rgb24 " + raw)
                              .c_str()),
              0);
    const Bytes video = readBytes(raw);
    ASSERT_EQ(video.size(), 98u * 82 * 3);
    int width = 0, height = 0;
    unsigned char* picture = nullptr;
    std::string error;
    ASSERT_TRUE(loadBmp24(dir.path("f-3.bmp").c_str(), width, height, picture, error)) << error;
    ASSERT_EQ(width, 97);
    double difference = 0;
    for (int y = 0; y < 81; ++y)  // the picture bottom row first, the video top row first
        for (int x = 0; x < 97; ++x)
            for (int c = 0; c < 3; ++c)
                difference += std::abs(picture[((80 - y) * 97 + x) * 3 + c] -
                                       static_cast<int>(video[(y * 98 + x) * 3 + c]));
    delete[] picture;
    EXPECT_LT(difference / (97 * 81 * 3), 6.0) << "mean difference per channel";

    // The same video without the pictures, from the frames alone.
    expectStatus({"-q", "--frames", "2", "--video", dir.path("alone.mp4")}, 0);
    EXPECT_GT(fs::file_size(dir.path("alone.mp4")), 1000u);
}

// One line of ffprobe's about the video's stream and its length, "vp9,97,81,6 0.200000".
std::string probeVideo(const std::string& path) {
    const std::string report = path + ".probe";
    const std::string command = "(ffprobe -v error -count_frames -show_entries "
                                "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
                                path + "' | tr '\\n' ' ' && ffprobe -v error -show_entries "
                                "format=duration -of csv=p=0 '" + path + "') > '" + report + "'";
    return std::system(command.c_str()) == 0 ? readFile(report) : std::string();
}

// The mean difference per channel between each decoded frame of the video and
// the BMP picture of the same frame (bmp(k) names it); -1 when a frame is missing.
std::vector<double> differencesFromPictures(const std::string& video, int width, int height,
                                            int videoWidth, int videoHeight, int frames,
                                            const std::function<std::string(int)>& bmp) {
    const std::string raw = video + ".rgb";
    std::vector<double> result;
    if (std::system(("ffmpeg -v error -y -i '" + video +
                     "' -vsync 0 -f rawvideo -pix_fmt rgb24 '" + raw + "'")
                        .c_str()) != 0)
        return result;
    const Bytes decoded = readBytes(raw);
    const size_t frameBytes = static_cast<size_t>(videoWidth) * videoHeight * 3;
    for (int k = 0; k < frames; ++k) {
        int w = 0, h = 0;
        unsigned char* picture = nullptr;
        std::string error;
        loadBmp24(bmp(k).c_str(), w, h, picture, error);
        if (!picture || w != width || h != height || decoded.size() < (k + 1) * frameBytes) {
            delete[] picture;
            result.push_back(-1);
            continue;
        }
        double difference = 0;
        for (int y = 0; y < height; ++y)  // the picture bottom row first, the video top row first
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    difference += std::abs(picture[((height - 1 - y) * width + x) * 3 + c] -
                                           static_cast<int>(decoded[k * frameBytes +
                                                                    (y * videoWidth + x) * 3 + c]));
        delete[] picture;
        result.push_back(difference / (width * height * 3));
    }
    return result;
}

// Each format of the video for a pose (its one frame), a sequence into a file and
// a sequence to standard output through a pipe: its codec, size, frame count and
// length as ffprobe reads them, when each frame is shown, and each frame decoded
// against the BMP picture of the same frame.
TEST_F(RenderAnimation, EachVideoFormatHoldsAPoseASequenceAndStandardOutput) {
    const struct {
        const char* format;
        const char* codec;
        int width, height;  // of the 97 x 81 frames in the video
        double meanDifference;
    } formats[] = {
        // H.264 and VP9 lose a little in yuv420p (about 2 to 4 a channel here). A
        // GIF's 255 colours, chosen for the whole video, dithered in a pattern whose
        // steps are a few levels, lose about 1; a palette of another video's colours
        // or a frame mapped to the wrong one loses tens.
        {"mp4", "h264", 98, 82, 6.0},
        {"webm", "vp9", 97, 81, 5.0},
        {"gif", "gif", 97, 81, 2.0},
    };
    const struct {
        const char* name;
        std::vector<std::string> args;  // the video and the BMPs added below
        int frames;
        double fps;
        bool standardOutput;
    } shots[] = {
        {"pose", {dir.path("b.pos")}, 1, 40, false},  // the animation's rate
        {"sequence",
         {"--frames", "6", "--sweep", "azimuth=0:90", "--sweep", "11=0:100", "--fps", "30"},
         6,
         30,
         false},
        {"stdout", {"--frames", "5", "--sweep", "look-y=0:1", "--fps", "25"}, 5, 25, true},
    };
    for (const auto& f : formats)
        for (const auto& shot : shots) {
            const std::string name = dir.path(std::string(shot.name) + "-" + f.format);
            SCOPED_TRACE(name);
            const std::string video = name + "." + f.format;
            const bool sequence = shot.frames > 1;
            std::vector<std::string> args = shot.args;
            const std::vector<std::string> more = {
                "-q", "--size", "97x81", "--bmp", name + (sequence ? "-#.bmp" : ".bmp"), "--video",
                shot.standardOutput ? "-" : video, "--video-format", f.format};
            args.insert(args.end(), more.begin(), more.end());
            const RenderRun run = render(args);
            ASSERT_EQ(run.status, 0) << run.errors;
            if (shot.standardOutput)
                writeFile(video, run.output);
            else
                EXPECT_TRUE(run.output.empty());

            const double fps = shot.fps;
            char length[32];
            std::snprintf(length, sizeof length, "%.6f",
                          std::strcmp(f.format, "gif") == 0
                              ? std::round(100 * shot.frames / fps) / 100
                              : std::round(1000 * shot.frames / fps) / 1000);
            EXPECT_EQ(probeVideo(video),
                      std::string(f.codec) + "," + std::to_string(f.width) + "," +
                          std::to_string(f.height) + "," + std::to_string(shot.frames) + " " +
                          length + "\n");
            if (std::strcmp(f.format, "gif") == 0)
                expectGifFramesAtTheirHundredths(video, shot.frames, fps);
            else
                expectEveryFrameAtItsTime(video, shot.frames, fps,
                                          std::strcmp(f.format, "webm") == 0 ? 5e-4 : 1e-6);
            const std::vector<double> differences = differencesFromPictures(
                video, 97, 81, f.width, f.height, shot.frames, [&](int k) {
                    return sequence ? name + "-" + std::to_string(k) + ".bmp" : name + ".bmp";
                });
            ASSERT_EQ(differences.size(), static_cast<size_t>(shot.frames));
            for (int k = 0; k < shot.frames; ++k) {
                EXPECT_GE(differences[k], 0) << "frame " << k << " is missing";
                EXPECT_LT(differences[k], f.meanDifference) << "frame " << k;
            }
        }
}

TEST_F(RenderAnimation, TheVideoGoesToStandardOutputThroughAPipeOrIntoAFile) {
    // A pipe cannot be gone back over: the video arrives in fragments that ffprobe reads as
    // they come. Standard output on a file that already holds a line keeps the line.
    const std::string render = std::string("cd '") + dataDir() + "' && env -u DISPLAY '" +
                               MODELER_RENDER_EXECUTABLE + "' -q --frames 5 --video - ";
    const std::string count = "ffprobe -v error -count_frames -show_entries "
                              "stream=nb_read_frames -of csv=p=0 ";
    ASSERT_EQ(std::system((render + "| " + count + "-i pipe:0 > " + dir.path("piped.txt")).c_str()),
              0);
    EXPECT_EQ(readFile(dir.path("piped.txt")), "5\n");
    // Fragments as they left the pipe: frame k at k/40 s from 0, as in a plain file.
    ASSERT_EQ(std::system((render + "| cat > " + dir.path("piped.mp4")).c_str()), 0);
    expectEveryFrameAtItsTime(dir.path("piped.mp4"), 5, 40);
    writeFile(dir.path("after.bin"), "a line first\n");
    ASSERT_EQ(std::system((render + ">> " + dir.path("after.bin")).c_str()), 0);
    const std::string both = readFile(dir.path("after.bin"));
    ASSERT_EQ(both.rfind("a line first\n", 0), 0u);
    writeFile(dir.path("after.mp4"), both.substr(13));
    ASSERT_EQ(std::system((count + dir.path("after.mp4") + " > " + dir.path("file.txt")).c_str()),
              0);
    EXPECT_EQ(readFile(dir.path("file.txt")), "5\n");
}

TEST_F(RenderAnimation, TheVideoHasTheSameBytesWhateverTheHeapHeldBefore) {
    // glibc fills the heap's blocks with a different byte in each run: none of it may
    // reach the video, in any format, neither a plain file (with B-frames in MP4) nor
    // through a pipe (fragments in MP4).
    for (const std::string format : {"mp4", "webm", "gif"}) {
        SCOPED_TRACE(format);
        const std::vector<std::string> shot = {"-q", "--frames", "20", "--size", "64x48",
                                               "--sweep", "azimuth=0:90", "--video-format", format,
                                               "--video"};
        std::string shotWords;
        for (const std::string& word : shot)
            shotWords += " " + word;
        std::vector<std::string> plain, piped;
        for (const std::string fill : {"77", "154"}) {
            SCOPED_TRACE("MALLOC_PERTURB_=" + fill);
            std::vector<std::string> args = shot;
            args.push_back(dir.path("plain-" + fill + "." + format));
            const RenderRun run = runRenderTool(args, dataDir(), 120, {"MALLOC_PERTURB_=" + fill});
            ASSERT_EQ(run.status, 0) << run.errors;
            plain.push_back(readFile(args.back()));
            const std::string pipe = dir.path("piped-" + fill + "." + format);
            ASSERT_EQ(std::system(("cd '" + dataDir() + "' && env -u DISPLAY MALLOC_PERTURB_=" +
                                   fill + " '" + MODELER_RENDER_EXECUTABLE + "'" + shotWords +
                                   " - | cat > " + pipe)
                                      .c_str()),
                      0);
            piped.push_back(readFile(pipe));
        }
        for (const auto* video : {&plain, &piped}) {
            SCOPED_TRACE(video == &plain ? "a plain file" : "a pipe");
            ASSERT_GT(video->front().size(), 1000u);
            EXPECT_TRUE(video->front() == video->back())
                << video->front().size() << " and " << video->back().size() << " bytes that differ";
        }
    }
}

// x264 writes the settings it encoded with into the stream, as text: the
// preset shows in its subme (sub-pixel motion estimation) level.
TEST_F(RenderAnimation, TheVideosPresetAndQualityAreChosenOnTheCommandLine) {
    const std::vector<std::string> shot = {"-q", "--frames", "8", "--size", "64x48", "--sweep",
                                           "azimuth=0:90"};
    const struct {
        std::vector<std::string> choice;
        const char* settings[2];
    } cases[] = {
        {{}, {"subme=2", "crf=23.0"}},  // veryfast
        {{"--preset", "ultrafast", "--crf", "30"}, {"subme=0", "crf=30.0"}},
        {{"--preset=medium", "--crf=23"}, {"subme=7", "crf=23.0"}},
        {{"--crf", "0"}, {"subme=2", "rc=cqp"}},  // lossless: a constant quantiser of 0
    };
    std::set<std::string> videos;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.choice));
        std::vector<std::string> args = shot;
        args.insert(args.end(), c.choice.begin(), c.choice.end());
        args.insert(args.end(), {"--video", dir.path("v.mp4")});
        expectStatus(args, 0);
        const std::string video = readFile(dir.path("v.mp4"));
        for (const char* setting : c.settings)
            EXPECT_NE(video.find(std::string(" ") + setting + " "), std::string::npos) << setting;
        videos.insert(video);
    }
    EXPECT_EQ(videos.size(), std::size(cases));

    // A wrong choice is refused before anything is written.
    writeFile(dir.path("keep.mp4"), "earlier\n");
    const struct {
        std::vector<std::string> choice;
        const char* message;
    } bad[] = {
        {{"--crf", "52"}, "--crf 52: the quality must be within 0..51"},
        {{"--crf", "-1"}, "--crf -1: the quality must be within 0..51"},
        {{"--crf", "high"}, "--crf \"high\" is not a whole number"},
        {{"--preset", "Fast"}, "--preset \"Fast\" is not ultrafast, superfast"},
        {{"--preset", "fastest"}, "--preset \"fastest\" is not ultrafast, superfast"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(testing::PrintToString(c.choice));
        std::vector<std::string> args = shot;
        args.insert(args.end(), c.choice.begin(), c.choice.end());
        args.insert(args.end(), {"--video", dir.path("keep.mp4"), "--bmp", dir.path("f-#.bmp")});
        const RenderRun run = render(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_EQ(readFile(dir.path("keep.mp4")), "earlier\n");
    }
    EXPECT_EQ(dir.names(), (std::set<std::string>{"a.pos", "b.pos", "v.mp4", "keep.mp4"}));
}

TEST_F(RenderAnimation, PartsTogetherGiveTheBytesOfOneRun) {
    const std::vector<std::string> shot = {"-q",
                                           "--key",
                                           "0=" + dir.path("a.pos"),
                                           "--key",
                                           "5=" + dir.path("b.pos"),
                                           "--frames",
                                           "8",
                                           "--sweep",
                                           "look-y=0:1",
                                           "--size",
                                           "64x48"};
    auto run = [&](const std::string& folder, std::vector<std::string> extra) {
        std::vector<std::string> args = shot;
        args.insert(args.end(), {"--bmp", dir.path(folder + "/f-#.bmp"), "--ray",
                                 dir.path(folder + "/f-#.ray")});
        args.insert(args.end(), extra.begin(), extra.end());
        expectStatus(args, 0);
    };
    fs::create_directory(dir.path("whole"));
    fs::create_directory(dir.path("parts"));
    run("whole", {});
    for (const char* part : {"0/3", "1/3", "2/3"})
        run("parts", {"--part", part});
    for (int frame = 0; frame < 8; ++frame)
        for (const char* type : {".bmp", ".ray"}) {
            const std::string name = "/f-" + std::to_string(frame) + type;
            SCOPED_TRACE(name);
            const Bytes whole = readBytes(dir.path("whole" + name));
            EXPECT_FALSE(whole.empty());
            EXPECT_TRUE(whole == readBytes(dir.path("parts" + name)));
        }
    // More parts than frames: the empty ones write nothing and succeed.
    fs::create_directory(dir.path("few"));
    for (int i = 0; i < 4; ++i)
        expectStatus({"-q", "--frames", "2", "--part", std::to_string(i) + "/4", "--ray",
                      dir.path("few/f-#.ray")},
                     0);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path("few")), fs::directory_iterator()), 2);
}

TEST_F(RenderAnimation, TheValuesFileHasAHeaderAndARowPerFrame) {
    const RenderRun run =
        render({"--key", "0=" + dir.path("a.pos"), "--key", "4=" + dir.path("b.pos"),
                "--interpolate", "linear", "--values", dir.path("v.csv"), "--set", "dolly=-30"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "") << "nothing drawn: no warning and no progress";
    const std::vector<std::string> rows = lines(readFile(dir.path("v.csv")));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(
        rows[0].rfind("frame,elevation,azimuth,twist,dolly,look-x,look-y,look-z,X Position,", 0),
        0u);
    EXPECT_NE(rows[0].find(",\"Action [nothing,poke,yell,confuse]\","), std::string::npos);
    // Frame 2, half way: degrees for the angles, the set dolly, the controls by index.
    EXPECT_EQ(rows[3].rfind("2,22.918313,", 0), 0u) << rows[3];
    EXPECT_NE(rows[3].find(",-30.000000,0.250000,0.500000,-0.250000,0.000000,0.000000,0.000000,"
                           "1.000000,25.000000,165.000000,70.000000,"),
              std::string::npos)
        << rows[3];
    EXPECT_EQ(rows[5].rfind("4,", 0), 0u);
    EXPECT_EQ(dir.names(), (std::set<std::string>{"a.pos", "b.pos", "v.csv"}));
}

TEST_F(RenderAnimation, FailuresEndTheRunAndKeepTheFilesThatWereThere) {
    writeFile(dir.path("short.pos"), "0.2 3.14\n");
    writeFile(dir.path("keep.mp4"), "earlier\n");
    writeFile(dir.path("keep.csv"), "earlier\n");
    const std::string a = "0=" + dir.path("a.pos");
    TempDir frames;
    fs::create_directory(frames.path("f-1.bmp"));  // frame 1 cannot replace a folder
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"a missing key file",
         {"--key", a, "--key", "3=" + dir.path("none.pos"), "--values", dir.path("keep.csv")},
         "cannot read the key file"},
        {"a key file without the camera",
         {"--key", "3=" + dir.path("short.pos"), "--key", a, "--video", dir.path("keep.mp4")},
         "is refused"},
        {"a video that cannot be written",
         {"--frames", "2", "--video", dir.path("no/such/v.mp4")},
         "cannot write"},
        {"a GIF that cannot be written",
         {"--frames", "2", "--video", dir.path("no/such/v.gif")},
         "cannot write"},
        {"a WebM that cannot be written",
         {"--frames", "2", "--video", dir.path("no/such/v.webm")},
         "cannot write"},
        {"a frame that cannot be written, with the video and the values of the whole run",
         {"--frames", "3", "--bmp", frames.path("f-#.bmp"), "--video", dir.path("keep.mp4"),
          "--values", dir.path("keep.csv")},
         "frame 1: --bmp: cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderRun run = render(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_EQ(readFile(dir.path("keep.mp4")), "earlier\n");
        EXPECT_EQ(readFile(dir.path("keep.csv")), "earlier\n");
    }

    // A full disk part way through the video keeps the one that was there, in every format.
    for (const char* format : {"mp4", "webm", "gif"}) {
        SCOPED_TRACE(format);
        const std::string keep = dir.path(std::string("keep.") + format);
        writeFile(keep, "earlier\n");
        RenderRun full;
        {
            FileSizeLimit limit(4000);  // the child inherits it
            full = render({"-q", "--frames", "40", "--sweep", "azimuth=0:180", "--video", keep});
        }
        EXPECT_EQ(full.status, 1);
        EXPECT_NE(full.errors.find("cannot write " + keep), std::string::npos) << full.errors;
        EXPECT_NE(full.errors.find(std::strerror(EFBIG)), std::string::npos) << full.errors;
        EXPECT_EQ(readFile(keep), "earlier\n");
        if (std::strcmp(format, "mp4") != 0)
            fs::remove(keep);
    }
    EXPECT_EQ(dir.names(),
              (std::set<std::string>{"a.pos", "b.pos", "short.pos", "keep.mp4", "keep.csv"}));

    // A strict run on a machine whose textures are bad writes no frame at all.
    TempDir farm;
    const Bytes wood = readBytes(dataDir() + "/wood.bmp");
    writeFile(farm.path("wood.bmp"), Bytes(wood.begin(), wood.begin() + 1000));
    writeFile(farm.path("f-0.bmp"), "earlier\n");
    RenderRun run = runRenderTool(
        {"--strict", "--frames", "2", "--bmp", farm.path("f-#.bmp"), "--video", farm.path("v.mp4")},
        farm.dir().string());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("--strict: the texture \"wood.bmp\" is missing or unusable"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(readFile(farm.path("f-0.bmp")), "earlier\n");
    EXPECT_EQ(farm.names(), (std::set<std::string>{"wood.bmp", "f-0.bmp"}));
    // Without --strict the same machine writes untextured frames.
    run =
        runRenderTool({"-q", "--frames", "2", "--bmp", farm.path("f-#.bmp")}, farm.dir().string());
    EXPECT_EQ(run.status, 0) << run.errors;
    // With its textures a strict run draws without any OpenGL error.
    expectStatus({"--strict", "-q", "--frames", "2", "--bmp", dir.path("s-#.bmp"), "--ray",
                  dir.path("s-#.ray")},
                 0);
}

// A GIF's frames wait for its palette in TMPDIR, compressed: a quarter of their
// raw bytes there is room enough, and the GIF is the one written with room to
// spare. A place far too small ends the run and keeps the file that was there.
// The place is a file size limit on the run, or, for root, a tmpfs of that size
// in a mount namespace of the run's own (gone with it).
TEST_F(RenderAnimation, AGifsFramesWaitCompressedInASmallTemporaryFolder) {
    const int frames = 40, width = 320, height = 240;
    const double rawBytes = double(frames) * width * height * 3;
    const std::vector<std::string> shot = {
        "-q", "--frames", std::to_string(frames), "--size",
        std::to_string(width) + "x" + std::to_string(height), "--sweep", "11=0:100", "--sweep",
        "azimuth=0:120", "--video"};
    const auto withVideo = [&shot](const std::string& video) {
        std::vector<std::string> args = shot;
        args.push_back(video);
        return args;
    };
    const RenderRun roomy = render(withVideo(dir.path("roomy.gif")));
    ASSERT_EQ(roomy.status, 0) << roomy.errors;
    const std::string expected = readFile(dir.path("roomy.gif"));
    ASSERT_GT(expected.size(), 1000u);
    ASSERT_LT(double(expected.size()), rawBytes / 4) << "the GIF itself is under the size limits";

    const struct {
        const char* place;
        bool tmpfs;         // else a file size limit
        double shareOfRaw;  // the place's size against the raw frames
        int status;
        int errorNumber;  // the system's reason for the failure
    } places[] = {
        {"a file size limit of a quarter", false, 0.25, 0, 0},
        {"a tmpfs of a quarter", true, 0.25, 0, 0},
        {"a file size limit of a hundredth", false, 0.01, 1, EFBIG},
        {"a tmpfs of a hundredth", true, 0.01, 1, ENOSPC},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.place);
        if (p.tmpfs && geteuid() != 0) {
            std::printf("  (not root: no tmpfs can be mounted for \"%s\")\n", p.place);
            continue;
        }
        const auto bytes = static_cast<long long>(p.shareOfRaw * rawBytes);
        const std::string video = dir.path("small.gif"), folder = dir.path("tmp");
        fs::create_directory(folder);
        writeFile(video, "earlier\n");
        RenderRun run;
        if (p.tmpfs) {
            std::vector<std::string> argv = {
                "/usr/bin/unshare", "-m", "/bin/sh", "-c",
                "mount -t tmpfs -o size=" + std::to_string(bytes) + " tmpfs \"$0\" && exec \"$@\"",
                folder, MODELER_RENDER_EXECUTABLE};
            const std::vector<std::string> args = withVideo(video);
            argv.insert(argv.end(), args.begin(), args.end());
            run = runProgram(argv, dataDir(), 120, {"TMPDIR=" + folder});
        } else {
            FileSizeLimit limit(static_cast<rlim_t>(bytes));  // the child inherits it
            run = runRenderTool(withVideo(video), dataDir(), 120, {"TMPDIR=" + folder});
        }
        EXPECT_EQ(run.status, p.status) << run.errors;
        if (p.status == 0) {
            EXPECT_TRUE(readFile(video) == expected) << "the GIF differs from the one with room";
        } else {
            EXPECT_NE(run.errors.find("cannot write " + video +
                                      ": cannot keep the frames for the GIF's palette: " +
                                      std::strerror(p.errorNumber)),
                      std::string::npos)
                << run.errors;
            EXPECT_EQ(readFile(video), "earlier\n");
        }
        EXPECT_TRUE(fs::is_empty(folder)) << "the temporary was left behind";
    }
}

}  // namespace
