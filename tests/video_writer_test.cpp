// The video writer without a display: synthetic frames of odd sides written
// to a pipe (fragmented MP4) and to a file, read back by ffprobe and ffmpeg.
#include "render/video_writer.h"
#include "support/test_files.h"
#include "support/video_times.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A frame with a red left half and a blue right half, bottom row first.
std::vector<unsigned char> halves(int width, int height) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = x < width / 2 ? 220 : 20;
            p[2] = x < width / 2 ? 20 : 220;
        }
    return pixels;
}

void writeVideo(FILE* file, int frames, double fps = 25, const std::string& preset = "medium",
                int crf = 23) {
    VideoWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(file, 65, 31, fps, preset, crf, &error)) << error;
    EXPECT_EQ(writer.videoWidth(), 66);
    EXPECT_EQ(writer.videoHeight(), 32);
    const std::vector<unsigned char> pixels = halves(65, 31);
    for (int i = 0; i < frames; ++i)
        ASSERT_TRUE(writer.addFrame(pixels.data(), &error)) << error;
    ASSERT_TRUE(writer.finish(&error)) << error;
}

std::string probe(const std::string& input) {
    return "ffprobe -v error -count_frames -show_entries "
           "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames -of "
           "default=noprint_wrappers=1 " +
           input;
}

const char* kExpected = "codec_name=h264\nwidth=66\nheight=32\npix_fmt=yuv420p\n"
                        "r_frame_rate=25/1\nnb_read_frames=9\n";

TEST(VideoWriter, APipeGetsAFragmentedVideoThatReadsAsItArrives) {
    TempDir dir;
    const std::string report = dir.path("probe.txt");
    FILE* pipe = popen((probe("-i pipe:0") + " > " + report).c_str(), "w");
    ASSERT_NE(pipe, nullptr);
    writeVideo(pipe, 9);
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(readFile(report), kExpected);
}

// Reordered frames delay the first one: in a fragmented file that delay once
// showed every frame two frames late.
TEST(VideoWriter, EveryFrameIsShownAtItsOwnTimeFromZeroInAFileAndThroughAPipe) {
    TempDir dir;
    for (double fps : {25.0, 0.1, 29.97, 1000.0})
        for (bool piped : {false, true}) {
            const std::string path = dir.path((piped ? "piped-" : "file-") + std::to_string(fps));
            SCOPED_TRACE(path);
            FILE* file = piped ? popen(("cat > '" + path + "'").c_str(), "w")
                               : std::fopen(path.c_str(), "wb");
            ASSERT_NE(file, nullptr);
            writeVideo(file, 12, fps);
            ASSERT_EQ(piped ? pclose(file) : std::fclose(file), 0);
            expectEveryFrameAtItsTime(path, 12, fps);
        }
}

TEST(VideoWriter, AFileReadsBackWithItsColours) {
    TempDir dir;
    const std::string path = dir.path("halves.mp4");
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    writeVideo(file, 9);
    ASSERT_EQ(std::fclose(file), 0);
    const std::string report = dir.path("probe.txt");
    ASSERT_EQ(std::system((probe(path) + " > " + report).c_str()), 0);
    EXPECT_EQ(readFile(report), kExpected);

    // The last frame decoded: red left, blue right, the padding column like its neighbour.
    const std::string raw = dir.path("frame.rgb");
    ASSERT_EQ(std::system(("ffmpeg -v error -i " + path +
                           " -vf 'select=eq(n\\,8)' -frames:v 1 -f rawvideo -pix_fmt rgb24 " + raw)
                              .c_str()),
              0);
    const Bytes rgb = readBytes(raw);
    ASSERT_EQ(rgb.size(), 66u * 32 * 3);
    auto at = [&rgb](int x, int y, int c) { return static_cast<int>(rgb[(y * 66 + x) * 3 + c]); };
    for (int y : {2, 16, 31}) {
        EXPECT_NEAR(at(10, y, 0), 220, 12);
        EXPECT_NEAR(at(10, y, 2), 20, 12);
        EXPECT_NEAR(at(60, y, 0), 20, 12);
        EXPECT_NEAR(at(65, y, 2), 220, 12);
    }
}

// The video of 12 frames at preset and crf, as bytes.
std::string videoBytes(const TempDir& dir, const std::string& preset, int crf) {
    const std::string path = dir.path("v-" + preset + "-" + std::to_string(crf) + ".mp4");
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (!file)
        return {};
    writeVideo(file, 12, 25, preset, crf);
    EXPECT_EQ(std::fclose(file), 0);
    return readFile(path);
}

// x264 writes the settings it encoded with into the stream, as text.
bool saysSetting(const std::string& video, const std::string& setting) {
    return video.find(" " + setting + " ") != std::string::npos;
}

TEST(VideoWriter, ThePresetAndQualityAreTheOnesAskedFor) {
    TempDir dir;
    // Medium at 23 is what libx264 does when told nothing: the videos made before
    // a preset could be chosen.
    const std::string medium = videoBytes(dir, "medium", 23);
    EXPECT_TRUE(medium == videoBytes(dir, "", 23)) << "medium at 23 is not libx264's default";
    EXPECT_TRUE(saysSetting(medium, "crf=23.0")) << "x264 settings not found";
    EXPECT_TRUE(saysSetting(medium, "subme=7"));
    const struct {
        const char* preset;
        int crf;
        const char* settings[2];  // x264's own words for them
    } cases[] = {
        {"ultrafast", 23, {"subme=0", "crf=23.0"}},
        {"veryfast", 23, {"subme=2", "crf=23.0"}},
        {"medium", 0, {"subme=7", "rc=cqp"}},  // lossless: a constant quantiser of 0
        {"medium", 51, {"subme=7", "crf=51.0"}},
        {"placebo", 30, {"subme=11", "crf=30.0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + " at " + std::to_string(c.crf));
        const std::string video = videoBytes(dir, c.preset, c.crf);
        EXPECT_NE(video, medium);
        for (const char* setting : c.settings)
            EXPECT_TRUE(saysSetting(video, setting)) << setting;
    }
    EXPECT_GT(videoBytes(dir, "medium", 0).size(), medium.size());
    EXPECT_LT(videoBytes(dir, "medium", 51).size(), medium.size());
}

}  // namespace
