// The video writer without a display: synthetic frames of odd sides written
// to a pipe (fragmented MP4) and to a file, in each format, read back by
// ffprobe and ffmpeg.
#include "export/video/video_writer.h"
#include "support/test_files.h"
#include "support/video_times.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Where a test's video goes: the file itself, or a pipe into it, which the
// writer cannot seek in.
FILE* openVideoTarget(const std::string& path, bool piped) {
    return piped ? popen(("cat > '" + path + "'").c_str(), "w") : std::fopen(path.c_str(), "wb");
}

int closeVideoTarget(FILE* file, bool piped) {
    return piped ? pclose(file) : std::fclose(file);
}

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

void writeVideo(FILE* file, int frames, double fps = 25, VideoFormat format = VideoFormat::Mp4,
                const std::string& preset = "medium", int crf = 23) {
    VideoWriter writer;
    std::string error;
    ASSERT_TRUE(writer.open(file, 65, 31, fps, format, preset, crf, error)) << error;
    const std::vector<unsigned char> pixels = halves(65, 31);
    for (int i = 0; i < frames; ++i)
        ASSERT_TRUE(writer.addFrame(pixels.data(), error)) << error;
    ASSERT_TRUE(writer.finish(error)) << error;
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
            FILE* file = openVideoTarget(path, piped);
            ASSERT_NE(file, nullptr);
            writeVideo(file, 12, fps);
            ASSERT_EQ(closeVideoTarget(file, piped), 0);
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
    writeVideo(file, 12, 25, VideoFormat::Mp4, preset, crf);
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

namespace {

// Frame k: its left half red at 20 + 20 k, its right half blue, bottom row first;
// every frame other, so that a frame dropped, doubled or out of place shows.
std::vector<unsigned char> numberedFrame(int width, int height, int k) {
    std::vector<unsigned char> pixels = halves(width, height);
    for (size_t i = 0; i < pixels.size(); i += 3)
        if (pixels[i] == 220)
            pixels[i] = static_cast<unsigned char>(20 + 20 * k);
    return pixels;
}

struct FormatCase {
    VideoFormat format;
    const char* codec;      // as ffprobe names it
    int width, height;      // of the 65 x 31 frames in the video
    double meanDifference;  // most a decoded channel may be off, on average
};

// Each frame's pixels decoded as RGB, top row first.
Bytes decodedFrames(const std::string& path, const std::string& raw) {
    const std::string command =
        "ffmpeg -v error -y -i '" + path + "' -vsync 0 -f rawvideo -pix_fmt rgb24 '" + raw + "'";
    return std::system(command.c_str()) == 0 ? readBytes(raw) : Bytes();
}

// H.264 and VP9 lose a little in yuv420p; a GIF whose frames hold fewer colours
// than its palette keeps every one of them (its dither only breaks up colours
// that fall between the palette's).
const FormatCase kFormats[] = {
    {VideoFormat::Mp4, "h264", 66, 32, 6.0},
    {VideoFormat::Webm, "vp9", 65, 31, 6.0},
    {VideoFormat::Gif, "gif", 65, 31, 0.5},
};

TEST(VideoWriter, EveryFormatHoldsEveryFrameAtItsSizeAndTimeInAFileAndThroughAPipe) {
    TempDir dir;
    const int frames = 9;
    const double fps = 30;
    for (const FormatCase& f : kFormats)
        for (bool piped : {false, true}) {
            const std::string path =
                dir.path(std::string(piped ? "piped." : "file.") + videoFormatName(f.format));
            SCOPED_TRACE(path);
            FILE* file = openVideoTarget(path, piped);
            ASSERT_NE(file, nullptr);
            {
                VideoWriter writer;
                std::string error;
                ASSERT_TRUE(writer.open(file, 65, 31, fps, f.format, "medium", 23, error)) << error;
                for (int k = 0; k < frames; ++k)
                    ASSERT_TRUE(writer.addFrame(numberedFrame(65, 31, k).data(), error)) << error;
                ASSERT_TRUE(writer.finish(error)) << error;
            }
            ASSERT_EQ(closeVideoTarget(file, piped), 0);

            // The times are checked below: a GIF has delays, not a frame rate.
            const std::string report = dir.path("probe.txt");
            ASSERT_EQ(std::system(("ffprobe -v error -count_frames -show_entries "
                                   "stream=codec_name,width,height,nb_read_frames -of csv=p=0 " +
                                   path + " > " + report)
                                      .c_str()),
                      0);
            EXPECT_EQ(readFile(report), std::string(f.codec) + "," + std::to_string(f.width) + "," +
                                            std::to_string(f.height) + ",9\n");
            if (f.format == VideoFormat::Gif)
                expectGifFramesAtTheirHundredths(path, frames, fps);
            else
                expectEveryFrameAtItsTime(path, frames, fps,
                                          f.format == VideoFormat::Webm ? 5e-4 : 1e-6);

            const Bytes decoded = decodedFrames(path, dir.path("frames.rgb"));
            const size_t frameBytes = static_cast<size_t>(f.width) * f.height * 3;
            ASSERT_EQ(decoded.size(), frameBytes * frames);
            for (int k = 0; k < frames; ++k) {
                const std::vector<unsigned char> source = numberedFrame(65, 31, k);
                double difference = 0;
                for (int y = 0; y < 31; ++y)
                    for (int x = 0; x < 65; ++x)
                        for (int c = 0; c < 3; ++c)
                            difference +=
                                std::abs(source[((30 - y) * 65 + x) * 3 + c] -
                                         decoded[k * frameBytes + (y * f.width + x) * 3 + c]);
                EXPECT_LT(difference / (65 * 31 * 3), f.meanDifference) << "frame " << k;
            }
        }
}

// A GIF loops for ever (the NETSCAPE2.0 block with a count of 0) and its
// delays, in hundredths, add up to the video's length at any rate.
TEST(VideoWriter, AGifLoopsAndItsDelaysAddUpToItsLength) {
    TempDir dir;
    for (double fps : {40.0, 30.0, 7.0, 0.1, 50.0, 33.4}) {
        const std::string path = dir.path("v-" + std::to_string(fps) + ".gif");
        SCOPED_TRACE(path);
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        {
            VideoWriter writer;
            std::string error;
            ASSERT_TRUE(writer.open(file, 8, 6, fps, VideoFormat::Gif, "", 23, error)) << error;
            for (int k = 0; k < 7; ++k)
                ASSERT_TRUE(writer.addFrame(numberedFrame(8, 6, k).data(), error)) << error;
            ASSERT_TRUE(writer.finish(error)) << error;
        }
        ASSERT_EQ(std::fclose(file), 0);
        const std::string bytes = readFile(path);
        EXPECT_NE(bytes.find(std::string("NETSCAPE2.0\x03\x01\x00\x00", 16)), std::string::npos);
        expectGifFramesAtTheirHundredths(path, 7, fps);
    }
}

TEST(VideoWriter, AGifRefusesMoreFramesASecondThanItsHundredthsCanShow) {
    TempDir dir;
    FILE* file = std::fopen(dir.path("fast.gif").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    VideoWriter writer;
    std::string error;
    EXPECT_FALSE(writer.open(file, 8, 6, 50.5, VideoFormat::Gif, "", 23, error));
    EXPECT_EQ(error,
              "a GIF shows at most 50 frames a second (players show a shorter delay as 1/10 s)");
    std::fclose(file);
}

// A WebM file that can seek gets its cues (the index players seek by); through a
// pipe it has none and plays all the same. Both state their length, the pipe's
// written up front from the frames it was told to expect.
TEST(VideoWriter, AWebmStatesItsLengthInAFileAndThroughAPipe) {
    TempDir dir;
    const std::string cues("\x1c\x53\xbb\x6b", 4);
    const struct {
        int frames;
        double fps;
    } lengths[] = {{9, 25}, {60, 40}, {60, 30}, {7, 29.97}};
    for (const auto& length : lengths) {
        std::string fileLength;  // ffprobe's, of the plain file
        for (bool piped : {false, true}) {
            const std::string path = dir.path((piped ? "piped-" : "file-") +
                                              std::to_string(length.frames) + "-" +
                                              std::to_string(length.fps) + ".webm");
            SCOPED_TRACE(path);
            FILE* file = openVideoTarget(path, piped);
            ASSERT_NE(file, nullptr);
            {
                VideoWriter writer;
                std::string error;
                writer.expectFrames(length.frames);
                ASSERT_TRUE(writer.open(file, 65, 31, length.fps, VideoFormat::Webm, "", 23,
                                        error))
                    << error;
                const std::vector<unsigned char> pixels = halves(65, 31);
                for (int k = 0; k < length.frames; ++k)
                    ASSERT_TRUE(writer.addFrame(pixels.data(), error)) << error;
                ASSERT_TRUE(writer.finish(error)) << error;
            }
            ASSERT_EQ(closeVideoTarget(file, piped), 0);
            EXPECT_EQ(readFile(path).find(cues) != std::string::npos, !piped);
            const std::string report = dir.path("duration.txt");
            ASSERT_EQ(std::system(("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                   path + "' > " + report)
                                      .c_str()),
                      0);
            // Matroska counts in whole milliseconds: the file's own length is the
            // pipe's too.
            double seconds = -1;
            EXPECT_EQ(std::sscanf(readFile(report).c_str(), "%lf", &seconds), 1);
            EXPECT_NEAR(seconds, length.frames / length.fps, 1e-3);
            if (piped)
                EXPECT_EQ(readFile(report), fileLength);
            else
                fileLength = readFile(report);
        }
    }
}

}  // namespace

namespace {

// Frame k of noise that no encoder shrinks much, bottom row first.
std::vector<unsigned char> noiseFrame(int width, int height, int k) {
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    uint32_t state = 2463534242u + static_cast<uint32_t>(k);
    for (unsigned char& p : pixels) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        p = static_cast<unsigned char>(state >> 24);
    }
    return pixels;
}

enum class Target {
    NewFile,     // a file of the test's own
    FullDevice,  // /dev/full: no write goes in, and it cannot seek
    CappedFile,  // a file that may not grow past 4 KiB: writes fail part way
};

// What the writer says at the first step that fails, or "" when none does.
std::string firstFailure(FILE* file, VideoFormat format, const char* preset, bool started,
                         int frames) {
    const int width = 128, height = 96;
    VideoWriter writer;
    std::string error;
    if (started && !writer.open(file, width, height, 25, format, preset, 23, error))
        return error;
    for (int k = 0; k < frames; ++k)
        if (!writer.addFrame(noiseFrame(width, height, k).data(), error))
            return error;
    return writer.finish(error) ? "" : error;
}

// A GIF's frames wait in a temporary file, which a cap on files would stop first.
TEST(VideoWriter, AStepThatFailsSaysWhy) {
    const struct {
        const char* what;
        VideoFormat format;
        Target target;
        const char* preset;
        bool started;
        int frames;
        const char* message;
    } cases[] = {
        {"an MP4 on a full disk", VideoFormat::Mp4, Target::FullDevice, "ultrafast", true, 12,
         "cannot write the video: No space left on device"},
        {"a WebM on a full disk", VideoFormat::Webm, Target::FullDevice, "", true, 12,
         "cannot write the video: No space left on device"},
        {"a GIF on a full disk", VideoFormat::Gif, Target::FullDevice, "", true, 12,
         "cannot write the video: No space left on device"},
        {"an MP4 past the file size limit", VideoFormat::Mp4, Target::CappedFile, "ultrafast",
         true, 12, "cannot write the video: File too large"},
        {"a WebM past the file size limit", VideoFormat::Webm, Target::CappedFile, "", true, 12,
         "cannot write the video: File too large"},
        {"a preset libx264 lacks", VideoFormat::Mp4, Target::NewFile, "fastest", true, 1,
         "libx264 has no preset fastest"},
        {"a GIF of no frame", VideoFormat::Gif, Target::NewFile, "", true, 0,
         "a GIF needs a frame"},
        {"a frame before the start", VideoFormat::Mp4, Target::NewFile, "", false, 1,
         "the video was not started"},
        {"the end before the start", VideoFormat::Webm, Target::NewFile, "", false, 0,
         "the video was not started"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path =
            c.target == Target::FullDevice ? "/dev/full" : dir.path(std::string(c.what) + ".video");
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::string message;
        {
            std::optional<FileSizeLimit> limit;
            if (c.target == Target::CappedFile)
                limit.emplace(4096);
            message = firstFailure(file, c.format, c.preset, c.started, c.frames);
        }
        std::fclose(file);
        EXPECT_EQ(message, c.message);
    }
}

}  // namespace

namespace {

// What a pipe receives of frames of noise, the video finished or given up.
std::string pipedVideo(const TempDir& dir, VideoFormat format, int frames, bool finished) {
    const std::string path = dir.path(std::string(finished ? "finished." : "given-up.") +
                                      videoFormatName(format));
    FILE* pipe = popen(("cat > '" + path + "'").c_str(), "w");
    EXPECT_NE(pipe, nullptr);
    if (!pipe)
        return {};
    {
        VideoWriter writer;
        std::string error;
        EXPECT_TRUE(writer.open(pipe, 128, 96, 25, format, "ultrafast", 23, error)) << error;
        for (int k = 0; k < frames; ++k)
            EXPECT_TRUE(writer.addFrame(noiseFrame(128, 96, k).data(), error)) << error;
        if (finished) {
            EXPECT_TRUE(writer.finish(error)) << error;
        }
    }
    EXPECT_EQ(pclose(pipe), 0);
    return readFile(path);
}

// The muxer still frees what it holds for a video given up, and none of that
// reaches the file: what came before is the start of the finished video.
TEST(VideoWriter, AVideoGivenUpWritesNothingMore) {
    TempDir dir;
    for (const FormatCase& f : kFormats) {
        SCOPED_TRACE(videoFormatName(f.format));
        const std::string finished = pipedVideo(dir, f.format, 40, true);
        const std::string givenUp = pipedVideo(dir, f.format, 40, false);
        EXPECT_LT(givenUp.size(), finished.size());
        EXPECT_EQ(finished.compare(0, givenUp.size(), givenUp), 0);
    }
}

}  // namespace
