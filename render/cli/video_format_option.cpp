// The choice of the video's format.
#include "render/cli/video_format_option.h"

bool chooseVideoFormat(const std::string& path, const VideoFormat* given, VideoFormat& format,
                       std::string& error) {
    const VideoNameEnding ending = videoNameEnding(path);
    switch (ending.kind) {
    case VideoNameEnding::Format:
        if (given && *given != ending.format) {
            error = "--video " + path + " is named as " + videoFormatName(ending.format) +
                     " but --video-format says " + videoFormatName(*given) + ": give one of them";
            return false;
        }
        format = ending.format;
        return true;
    case VideoNameEnding::None:
        format = given ? *given : VideoFormat::Mp4;
        return true;
    case VideoNameEnding::Other:
        if (given) {
            format = *given;
            return true;
        }
        error = "--video " + path + ": " + ending.text +
                 " is not a video format: name it .mp4, .webm or .gif, or give --video-format "
                 "mp4, webm or gif";
        return false;
    }
    return false;
}
