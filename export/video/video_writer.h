// A video frame by frame from the renderer's pixels, through FFmpeg's
// libraries, in one of three formats:
// - MP4: H.264 (libx264 at a chosen preset and quality, yuv420p). A file that cannot
//   seek (a pipe, standard output) gets fragmented MP4 without B-frames, so
//   that its first frame too is shown at time 0.
// - WebM: VP9 (libvpx, constant quality 32, yuv420p), with cues in a file that
//   can seek; a pipe gets the same stream without them, its length written up
//   front when the frames to come were given.
// - GIF: an animated GIF that loops forever, in one palette made for the whole
//   video (see GifPalette); frame k starts at round(100 k / fps) hundredths of a
//   second, so that the delays add up to the video's length.
#pragma once

#include "export/video/gif_palette.h"
#include "export/video_format/video_format.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;
struct SwsContext;

class VideoWriter {
public:
    VideoWriter() = default;
    // Frees the encoder; a video not finished is incomplete in its file.
    ~VideoWriter();

    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Starts the video in file (kept open by the caller) for width x height
    // frames at fps frames per second. In MP4 an odd side is padded to even by
    // repeating the last row or column, and libx264 takes preset (empty: its own
    // default, medium) and the constant rate factor crf (0..51, lower is better).
    // False, with the reason in error.
    bool open(FILE* file, int width, int height, double fps, VideoFormat format,
              const std::string& preset, int crf, std::string* error);

    // Before open: how many frames the video will hold, so that a WebM written
    // where it cannot seek back (a pipe) still states its length at the start.
    void expectFrames(int64_t count) { expectedFrames = count; }

    // Encodes one frame: RGB rows, bottom row first, as the renderer reads them.
    bool addFrame(const unsigned char* pixels, std::string* error);

    // Encodes what the encoder still holds and ends the file; the caller then closes it.
    bool finish(std::string* error);

    // The encoded picture's sides: the frame's, made even in MP4.
    int videoWidth() const { return evenWidth; }
    int videoHeight() const { return evenHeight; }

private:
    bool fail(const std::string& what, int code, std::string* error);
    bool openEncoder(double fps, const std::string& preset, int crf, std::string* error);
    bool openOutput(std::string* error);
    bool writePackets(std::string* error);
    bool encode(AVFrame* picture, std::string* error);
    bool finishGif(std::string* error);
    void fillPadded(const unsigned char* pixels);

    static int writeBytes(void* opaque, uint8_t* data, int size);
    static int64_t seekFile(void* opaque, int64_t offset, int whence);

    VideoFormat format = VideoFormat::Mp4;
    FILE* file = nullptr;
    bool seekable = false;
    int64_t start = 0;  // where the video begins in a seekable file
    bool writeFailed = false;
    int width = 0, height = 0;
    int evenWidth = 0, evenHeight = 0;  // the encoded sides (even in MP4 only)
    int64_t nextFrame = 0;
    int64_t expectedFrames = 0;  // 0: not known
    std::vector<uint8_t> padded;  // the frame top row first, RGB, with even sides, then slack
    AVCodecContext* encoder = nullptr;
    AVFormatContext* output = nullptr;
    AVIOContext* io = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* converter = nullptr;
    GifPalette gif;  // a GIF's frames until the last is in
};
