// A video frame by frame from the renderer's pixels, through FFmpeg's
// libraries, in one of three formats:
// - MP4: H.264 (libx264 at a chosen preset and quality, yuv420p). A file that cannot
//   seek (a pipe, standard output) gets fragmented MP4 without B-frames, so
//   that its first frame too is shown at time 0.
// - WebM: VP9 (libvpx, constant quality 32, yuv420p), with cues in a file that
//   can seek; a pipe gets the same stream without them, its length written up
//   front when the frames to come were given.
// - GIF: an animated GIF that loops forever, in one palette made for the whole
//   video (see GifFeed); frame k starts at round(100 k / fps) hundredths of a
//   second, so that the delays add up to the video's length.
#pragma once

#include "export/video/muxer_file.h"
#include "export/video_format/video_format.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class PictureFeed;
struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

class VideoWriter {
public:
    VideoWriter();
    // Frees the encoder; a video not finished is incomplete in its file.
    ~VideoWriter();

    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Starts the video in file (kept open by the caller) for width x height
    // frames at fps frames per second. In MP4 an odd side is padded to even by
    // repeating the last row or column, and libx264 takes preset (empty: its own
    // default, medium) and the constant rate factor crf (0..51, lower is better).
    // False, with the reason in error, when FFmpeg cannot start the video.
    bool open(FILE* file, int width, int height, double fps, VideoFormat format,
              const std::string& preset, int crf, std::string& error);

    // Before open: how many frames the video will hold, so that a WebM written
    // where it cannot seek back (a pipe) still states its length at the start.
    void expectFrames(int64_t count) { expectedFrames = count; }

    // Encodes one frame: RGB rows, bottom row first, as the renderer reads them.
    // False, with the reason in error, when it cannot be encoded or written
    // (also before a successful open).
    bool addFrame(const unsigned char* pixels, std::string& error);

    // Encodes what the encoder still holds and ends the file; the caller then
    // closes it. False, with the reason in error, when the end cannot be
    // encoded or written.
    bool finish(std::string& error);

private:
    bool openEncoder(int pictureWidth, int pictureHeight, double fps, const std::string& preset,
                     int crf, std::string& error);
    bool findEncoder(const AVCodec** codec, std::string& error);
    bool allocateEncoder(const AVCodec* codec, std::string& error);
    void describePictures(int pictureWidth, int pictureHeight, double fps);
    bool startEncoder(const AVCodec* codec, std::string& error);
    bool openOutput(std::string& error);
    bool writeHeader(std::string& error);
    bool encodeReady(std::string& error);
    bool encode(AVFrame* picture, std::string& error);
    bool writePackets(std::string& error);

    VideoFormat format = VideoFormat::Mp4;
    MuxerFile out;               // the caller's file, as the muxer writes it
    bool opened = false;         // open succeeded
    bool headerWritten = false;  // the muxer holds what its trailer ends
    bool trailerWritten = false;
    int64_t nextFrame = 0;
    int64_t expectedFrames = 0;         // 0: not known
    std::unique_ptr<PictureFeed> feed;  // the frames on their way to the encoder
    AVCodecContext* encoder = nullptr;
    AVFormatContext* output = nullptr;
    AVStream* stream = nullptr;
    AVPacket* packet = nullptr;
};
