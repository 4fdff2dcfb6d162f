// The video's encoder started on the run's one file, fed and finished.
#include "render/run/outputs/video_output.h"

bool VideoOutput::start(std::string& error) {
    const std::string name = file.nameAt(firstFrame);
    stream = file.writerFor(firstFrame);
    std::string reason;
    if (!stream->opened(reason)) {
        error = "cannot write " + name + ": " + reason;
        return false;
    }
    writer.expectFrames(frameCount);
    if (!writer.open(stream->stream(), width, height, fps, format, preset, crf, reason)) {
        error = "cannot write " + name + ": " + reason;
        return false;
    }
    return true;
}

bool VideoOutput::write(const FrameForOutput& frame, std::string& error) {
    std::string reason;
    if (!writer.addFrame(frame.pixels->data(), reason)) {
        error = "cannot write " + file.nameAt(firstFrame) + ": " + reason;
        return false;
    }
    return true;
}

bool VideoOutput::finish(std::string& error) {
    const std::string name = file.nameAt(firstFrame);
    std::string reason;
    if (!writer.finish(reason)) {
        error = "cannot write " + name + ": " + reason;
        return false;
    }
    if (!stream->commit(reason)) {
        error = "cannot write " + name + ": " + reason;
        return false;
    }
    return true;
}
