// --video: every frame's picture in one video (MP4, WebM or GIF), complete only
// once the last frame is in it.
#pragma once

#include "export/video/video_writer.h"
#include "render/run/output_file.h"

#include <memory>

class VideoOutput : public FileOutput {
public:
    // The frameCount frames from firstFrame are width x height pixels, shown at
    // fps a second; preset and crf are libx264's, for an MP4 video.
    VideoOutput(OutputFile file, int firstFrame, int frameCount, int width, int height,
                double fps, VideoFormat format, std::string preset, int crf)
        : FileOutput(std::move(file)), firstFrame(firstFrame), frameCount(frameCount),
          width(width), height(height), fps(fps), format(format), preset(std::move(preset)),
          crf(crf) {}

    FrameNeed need() const override { return FrameNeed::Picture; }
    bool start(std::string& error) override;
    bool write(const FrameForOutput& frame, std::string& error) override;
    bool finish(std::string& error) override;

private:
    int firstFrame;
    int frameCount;
    int width, height;
    double fps;
    VideoFormat format;
    std::string preset;
    int crf;
    std::unique_ptr<SafeFileWriter> stream;  // the one file, from start()
    VideoWriter writer;                      // destroyed before stream, which it writes into
};
