// The command line's video options: --video-format, --preset and --crf, and
// the checks they need over the whole line. Pure: no file is read.
#pragma once

#include "render/cli/render_options.h"

#include <string>

// What the command line said of the video beyond RenderOptions: whether
// --video-format was on it and what it named, and the other video options
// that were on it.
struct VideoOptionsGiven {
    bool format = false;
    VideoFormat namedFormat = VideoFormat::Mp4;
    bool preset = false;
    bool crf = false;
    std::string fpsText;  // --fps as written, for a refusal
};

// Each reader is false, with the message naming the option in error, on a
// value it refuses.
bool takeVideoFormatOption(VideoOptionsGiven& given, const std::string& value, std::string& error);
bool takePresetOption(RenderOptions& options, const std::string& value, std::string& error);
bool takeCrfOption(RenderOptions& options, const std::string& value, std::string& error);

// After the name checks: the video's format from its name or --video-format,
// its rate within the format's, and --preset and --crf only for an MP4 video.
// False, with the message in error, when they do not fit.
bool checkVideoOptions(RenderOptions& options, const VideoOptionsGiven& given, std::string& error);
