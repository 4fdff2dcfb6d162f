// modeler-render --antialias end to end, with no X display: 1 gives the bytes
// of a run without it; more samples lie closer to the larger frame averaged
// down; a sequence gives the frames that runs of one frame each give, and its
// scene files and values are those of a run without samples; a picture whose
// samples are beyond the largest drawing surface is drawn all the same; the
// video takes the averaged pictures; wrong counts are refused with nothing written.
#include "image/bmp.h"
#include "support/render_tool.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the renderer's command line and compares the files it leaves in the test's folder.
// expectRun starts a run that must succeed, and readBytes or takeFiles then collects the output
// for byte comparisons. Where closeness is what counts, loadPicture decodes the bitmaps,
// boxFiltered makes a reference from a larger frame, and meanDifference reduces two pictures to
// one number. The runs take their data folder from MODELER_SOURCE_DIR, and SetUp stops a test
// before its body when that is unset.
std::string dataDir() {
    const char* source = std::getenv("MODELER_SOURCE_DIR");
    return source ? (fs::path(source) / "data").string() : std::string();
}

// A BMP file's pixels, bottom row first, RGB.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

Picture loadPicture(const std::string& path) {
    Picture picture;
    int32_t width = 0, height = 0;
    unsigned char* loaded = nullptr;
    std::string error;
    loadBmp24(path.c_str(), width, height, loaded, error);
    std::unique_ptr<unsigned char[]> pixels(loaded);
    if (!pixels)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(pixels.get(), pixels.get() + static_cast<size_t>(width) * height * 3);
    return picture;
}

// Each factor x factor block of large averaged, halves rounded up.
Picture boxFiltered(const Picture& large, int factor) {
    Picture small;
    small.width = large.width / factor;
    small.height = large.height / factor;
    small.pixels.resize(static_cast<size_t>(small.width) * small.height * 3);
    const int count = factor * factor;
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int sy = 0; sy < factor; ++sy)
                    for (int sx = 0; sx < factor; ++sx)
                        sum += large.pixels[((static_cast<size_t>(y) * factor + sy) * large.width +
                                             x * factor + sx) * 3 + c];
                // Adding half the count before dividing does the rounding: with factor 4, a sum of
                // 40 over 16 pixels averages 2.5, and (40 + 8) / 16 stores 3.
                small.pixels[(static_cast<size_t>(y) * small.width + x) * 3 + c] =
                    static_cast<unsigned char>((sum + count / 2) / count);
            }
    return small;
}

// The mean difference per channel of two pictures of one size, over columns
// first..last-1 (all when last is 0).
double meanDifference(const Picture& a, const Picture& b, int first = 0, int last = 0) {
    // Pictures that cannot be compared, including one that failed to load, count as enormously
    // different, so a check for a small difference fails instead of passing on nothing.
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return 1e9;
    if (last == 0)
        last = a.width;
    double sum = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = first; x < last; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t at = (static_cast<size_t>(y) * a.width + x) * 3 + c;
                // The bytes are promoted to int before the subtraction, so a darker pixel gives a
                // negative number for abs and does not wrap round.
                sum += std::abs(a.pixels[at] - b.pixels[at]);
            }
    return sum / (static_cast<double>(last - first) * a.height * 3);
}

class Antialias : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dataDir().empty()) << "MODELER_SOURCE_DIR is not set"; }

    // The arguments come by value because the extra option goes in front of the caller's list. A
    // failed run is recorded with its error output but does not end the test, so the checks after
    // it still execute.
    void expectRun(std::vector<std::string> args) {
        args.insert(args.begin(), "-q");
        const RenderRun run = runRenderTool(args, dataDir());
        EXPECT_EQ(run.status, 0) << testing::PrintToString(args) << "\n" << run.errors;
    }

    // Every file in the folder by name, then the folder emptied.
    std::map<std::string, Bytes> takeFiles() {
        std::map<std::string, Bytes> files;
        for (const std::string& name : dir.names()) {
            files[name] = readBytes(dir.path(name));
            fs::remove(dir.path(name));
        }
        return files;
    }

    TempDir dir;
};

TEST_F(Antialias, OneSampleGivesTodaysBytesAndEveryRunTheSameBytes) {
    const std::vector<std::string> pose = {"--size", "96x72", "--set", "14=2"};
    auto withPose = [&pose](std::vector<std::string> args) {
        args.insert(args.end(), pose.begin(), pose.end());
        return args;
    };
    expectRun(withPose({"--bmp", dir.path("plain.bmp"), "--video", dir.path("plain.mp4")}));
    expectRun(withPose({"--bmp", dir.path("one.bmp"), "--video", dir.path("one.mp4"),
                        "--antialias", "1"}));
    EXPECT_TRUE(readBytes(dir.path("one.bmp")) == readBytes(dir.path("plain.bmp")));
    EXPECT_TRUE(readBytes(dir.path("one.mp4")) == readBytes(dir.path("plain.mp4")));
    for (const char* run : {"a", "b"})
        expectRun(withPose({"--bmp", dir.path(std::string("three-") + run + ".bmp"),
                            "--antialias", "3"}));
    const Bytes three = readBytes(dir.path("three-a.bmp"));
    EXPECT_TRUE(three == readBytes(dir.path("three-b.bmp")));
    // Without this check, a renderer that accepted the option and ignored it would pass the
    // comparisons above.
    EXPECT_FALSE(three == readBytes(dir.path("plain.bmp")));
}

TEST_F(Antialias, FourSamplesLieCloserToTheLargerFrameAveragedDown) {
    for (const char* mode : {"normal", "wireframe"}) {
        SCOPED_TRACE(mode);
        const std::vector<std::string> pose = {"--mode", mode, "--set", "6=40", "--set", "14=2"};
        auto withPose = [&pose](std::vector<std::string> args) {
            args.insert(args.end(), pose.begin(), pose.end());
            return args;
        };
        // 170 x 148 times 4 is 680 x 592, so each 4 x 4 block of the large frame covers the same
        // part of the view as one pixel of the small ones.
        expectRun(withPose({"--size", "170x148", "--bmp", dir.path("one.bmp")}));
        expectRun(withPose({"--size", "170x148", "--antialias", "4", "--bmp", dir.path("four.bmp")}));
        expectRun(withPose({"--size", "680x592", "--bmp", dir.path("large.bmp")}));
        const Picture reference = boxFiltered(loadPicture(dir.path("large.bmp")), 4);
        const double one = meanDifference(loadPicture(dir.path("one.bmp")), reference);
        const double four = meanDifference(loadPicture(dir.path("four.bmp")), reference);
        // The lower bound gives the next check its meaning: one sample must be measurably off
        // before four can be asked to be better. If one were 0.8, four would have to stay below
        // 0.2.
        EXPECT_GT(one, 0.1) << "one sample a pixel differs from the averaged frame";
        EXPECT_LT(four, one / 4);
    }
}

TEST_F(Antialias, ASequenceGivesTheFramesThatRunsOfOneFrameEachGive) {
    // An action, a light that changes from frame to frame and a moving lamp:
    // all that a frame inherits from the one before.
    for (const char* mode : {"normal", "flat"}) {
        SCOPED_TRACE(mode);
        const std::vector<std::string> sequence = {
            "--frames", "5", "--set", "12=1", "--set", "13=1", "--sweep", "14=0.2:2.5",
            "--sweep", "5=0:60", "--mode", mode, "--size", "96x72", "--antialias", "2"};
        std::vector<std::string> whole = sequence;
        whole.insert(whole.end(), {"--bmp", dir.path("f-#.bmp")});
        expectRun(whole);
        const std::map<std::string, Bytes> frames = takeFiles();
        ASSERT_EQ(frames.size(), 5u);
        for (int frame = 0; frame < 5; ++frame) {
            std::vector<std::string> one = sequence;
            // A range such as 3:3 draws one frame while --frames stays at 5, so the sweeps still
            // span the same sequence. Without that, the frame's swept values could differ from
            // those in the whole run.
            const std::string range = std::to_string(frame) + ":" + std::to_string(frame);
            one.insert(one.end(), {"--range", range, "--bmp", dir.path("f-#.bmp")});
            expectRun(one);
        }
        // The five single runs have filled the folder together by now. Comparing the maps checks
        // names as well as bytes, so a missing, extra or misnumbered frame fails too.
        EXPECT_TRUE(takeFiles() == frames);
    }
}

TEST_F(Antialias, SceneFilesAndValuesAreThoseOfARunWithoutSamples) {
    std::vector<std::string> sequence = {"--frames", "4", "--set", "12=2", "--set", "13=2",
                                         "--sweep", "15=0:2", "--mode", "flat", "--size", "80x60",
                                         "--bmp", dir.path("f-#.bmp"), "--ray", dir.path("f-#.ray"),
                                         "--pov", dir.path("f-#.pov"), "--gltf",
                                         dir.path("all.glb"), "--values", dir.path("all.csv")};
    auto sceneFiles = [this]() {
        std::map<std::string, Bytes> files = takeFiles();
        for (auto at = files.begin(); at != files.end();)
            at = at->first.rfind("f-", 0) == 0 && fs::path(at->first).extension() == ".bmp"
                     ? files.erase(at)
                     : std::next(at);
        return files;
    };
    expectRun(sequence);
    const std::map<std::string, Bytes> plain = sceneFiles();
    sequence.insert(sequence.end(), {"--antialias", "2"});
    expectRun(sequence);
    const std::map<std::string, Bytes> sampled = sceneFiles();
    EXPECT_EQ(plain.size(), 16u) << "4 ray and 4 pov files, 6 textures, the glTF and the values";
    EXPECT_TRUE(sampled == plain);
}

TEST_F(Antialias, APictureWhoseSamplesExceedTheDrawingSurfaceIsDrawnInTiles) {
    // 1100 x 8 and 2100 x 2 columns of samples are more than the 4096 a surface holds.
    const struct {
        // At 8 samples, 1100 columns become 8800, too many for two surfaces of 4096 (8192), so
        // three tiles are needed and the seams lie near 1100 / 3 and 2200 / 3. With an empty seams
        // list, the whole-picture comparison is the one made.
        const char* size;
        const char* samples;
        int width;
        std::vector<int> seams;  // columns where two tiles meet, away from the lamp's pole
    } cases[] = {{"1100x50", "8", 1100, {366, 733}}, {"2100x90", "2", 2100, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        expectRun({"--size", c.size, "--bmp", dir.path("one.bmp")});
        expectRun({"--size", c.size, "--antialias", c.samples, "--bmp", dir.path("tiled.bmp")});
        const Picture one = loadPicture(dir.path("one.bmp"));
        const Picture tiled = loadPicture(dir.path("tiled.bmp"));
        ASSERT_EQ(tiled.width, c.width);
        // The samples smooth the edges only: a tile out of place would move the room.
        EXPECT_LT(meanDifference(tiled, one), 1.0);
        // The mean over the whole picture can hide a narrow fault: 8 of 1100 columns wrong by 50
        // add about 0.36, under the limit of 1.0. Over the 8 columns around the seam the same
        // fault gives 50.
        for (int seam : c.seams)
            EXPECT_LT(meanDifference(tiled, one, seam - 4, seam + 4), 1.0) << seam;
    }
    // A picture itself beyond the surface is refused as it is without samples.
    for (const char* samples : {"1", "2"}) {
        const RenderRun run = runRenderTool(
            {"--size", "5000x10", "--antialias", samples, "--bmp", dir.path("wide.bmp")}, dataDir());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find("larger than the renderer allows"), std::string::npos)
            << run.errors;
    }
    EXPECT_FALSE(fs::exists(dir.path("wide.bmp")));
}

TEST_F(Antialias, TheVideoTakesTheAveragedPictures) {
    // Wireframe lines show the samples most.
    const std::vector<std::string> pose = {"--mode", "wireframe", "--size", "96x72", "--frames", "2"};
    auto withPose = [&pose](std::vector<std::string> args) {
        args.insert(args.end(), pose.begin(), pose.end());
        return args;
    };
    expectRun(withPose({"--antialias", "4", "--video", dir.path("v.mp4"), "--bmp",
                        dir.path("four-#.bmp")}));
    expectRun(withPose({"--bmp", dir.path("one-#.bmp")}));
    const std::string raw = dir.path("frame1.rgb");
    // Frames count from 0 in the select filter, so n = 1 is the second frame, the one in
    // four-1.bmp and one-1.bmp. The backslash keeps the comma inside eq() from ending the filter,
    // and the single quotes carry it through the shell.
    ASSERT_EQ(std::system(("ffmpeg -v error -i " + dir.path("v.mp4") +
                           " -vf 'select=eq(n\\,1)' -frames:v 1 -f rawvideo -pix_fmt rgb24 " + raw)
                              .c_str()),
              0);
    const Bytes video = readBytes(raw);
    ASSERT_EQ(video.size(), 96u * 72 * 3);
    Picture decoded{96, 72, {}};
    decoded.pixels.resize(video.size());
    for (int y = 0; y < 72; ++y)  // the video top row first
        std::copy_n(&video[static_cast<size_t>(71 - y) * 96 * 3], 96 * 3,
                    &decoded.pixels[static_cast<size_t>(y) * 96 * 3]);
    const double toFour = meanDifference(decoded, loadPicture(dir.path("four-1.bmp")));
    const double toOne = meanDifference(decoded, loadPicture(dir.path("one-1.bmp")));
    // Encoding and colour conversion may alter pixel values, so the test asks which bitmap the
    // frame lies nearer to, by a factor of two, rather than for equal bytes.
    EXPECT_LT(toFour, toOne / 2) << toFour << " against " << toOne;
}

TEST_F(Antialias, WrongSampleCountsExitWithTwoAndWriteNothing) {
    // Whole numbers outside 1..8 are reported as they stand, while text that is not a whole
    // number, the empty argument included, is reported in quotes.
    const struct {
        const char* value;
        const char* message;
    } cases[] = {
        {"0", "--antialias 0: samples per side must be within 1..8"},
        {"9", "--antialias 9: samples per side must be within 1..8"},
        {"-4", "--antialias -4: samples per side must be within 1..8"},
        {"2.5", "--antialias \"2.5\" is not a whole number"},
        {"two", "--antialias \"two\" is not a whole number"},
        {"", "--antialias \"\" is not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const RenderRun run = runRenderTool(
            {"--bmp", dir.path("a.bmp"), "--video", dir.path("a.mp4"), "--antialias", c.value},
            dataDir());
        // Status 2 marks a wrong argument, unlike the 1 given above for a picture that is too
        // large.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errors,
                  std::string("modeler-render: ") + c.message + "\nTry 'modeler-render --help'.\n");
        EXPECT_TRUE(dir.names().empty());
    }
}

} // namespace
