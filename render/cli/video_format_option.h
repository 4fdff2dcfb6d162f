// The video's format from its file name and --video-format. Pure.
#pragma once

#include "export/video_format/video_format.h"

#include <string>

// A name ending in .mp4, .webm or .gif is that format (--video-format, if given,
// must agree); for any other name (-, a pipe or device, "out", "out.mkv") the
// format given chooses, and without one a name with no ending is MP4, as it
// always was, while another ending is refused. given is null when the option
// is not on the command line. False, with the reason in error, when the
// format and the name do not agree.
bool chooseVideoFormat(const std::string& path, const VideoFormat* given, VideoFormat& format,
                       std::string& error);
