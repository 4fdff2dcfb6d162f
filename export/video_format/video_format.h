// The formats a video is written in, their names ("mp4"), the ending of a
// file name that says one of them (".mp4", in any case), the most frames a
// second a GIF shows and the presets an MP4 is made at.
#pragma once

#include <string>

enum class VideoFormat {
    Mp4,   // H.264 in MP4
    Webm,  // VP9 in WebM
    Gif,   // an animated GIF that loops
};

// A GIF's delays are hundredths of a second, and players (FFmpeg, web browsers)
// show one under 2 of them as 10: at most one frame in 2 hundredths.
constexpr int kGifMostFramesPerSecond = 50;

// Whether a video in format can show fps frames a second. False, with the
// reason in error ("a GIF shows at most 50 frames a second ..."), when not.
bool videoRateFits(VideoFormat format, double fps, std::string& error);

// libx264's presets, which an MP4 video is made at, fastest first.
extern const char* const kVideoPresets[10];

// Whether name is one of kVideoPresets.
bool isVideoPreset(const std::string& name);

// "ultrafast, superfast, ... or placebo": every preset, for a message.
std::string videoPresetChoices();

// "mp4", "webm" or "gif".
const char* videoFormatName(VideoFormat format);

// The format named name ("mp4", "webm", "gif"); false for any other name.
bool findVideoFormat(const std::string& name, VideoFormat& format);

// What the ending of a file name says of its video format.
struct VideoNameEnding {
    enum Kind {
        None,    // no ending: "-", "out", "/dev/stdout", "dir.d/out", ".hidden"
        Format,  // .mp4, .webm or .gif (any case): format
        Other,   // any other ending, in text: ".avi"
    } kind = None;
    VideoFormat format = VideoFormat::Mp4;
    std::string text;  // the ending with its dot, as written
};

VideoNameEnding videoNameEnding(const std::string& path);
