// The video formats' names and endings.
#include "export/video_format/video_format.h"

#include <cctype>
#include <iterator>

namespace {

// Both lookups scan this table. Names stay lower case because findVideoFormat compares them
// exactly, and a format without a row would be named "mp4".
const struct {
    VideoFormat format;
    const char* name;
} kFormats[] = {{VideoFormat::Mp4, "mp4"}, {VideoFormat::Webm, "webm"}, {VideoFormat::Gif, "gif"}};

std::string lowerCase(std::string text) {
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold
    // for non-ASCII bytes, hence the inner cast.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

const char* const kVideoPresets[10] = {"ultrafast", "superfast", "veryfast", "faster",   "fast",
                                       "medium",    "slow",      "slower",   "veryslow", "placebo"};

bool isVideoPreset(const std::string& name) {
    for (const char* preset : kVideoPresets)
        if (name == preset)
            return true;
    return false;
}

std::string videoPresetChoices() {
    std::string text;
    const size_t count = std::size(kVideoPresets);
    for (size_t i = 0; i < count; ++i)
        text += std::string(i == 0 ? "" : i + 1 == count ? " or " : ", ") + kVideoPresets[i];
    return text;
}

const char* videoFormatName(VideoFormat format) {
    for (const auto& entry : kFormats)
        if (entry.format == format)
            return entry.name;
    return "mp4";
}

// The match is case-sensitive, so callers lower the name first if needed; on false, format keeps
// its earlier value.
bool findVideoFormat(const std::string& name, VideoFormat& format) {
    for (const auto& entry : kFormats)
        if (name == entry.name) {
            format = entry.format;
            return true;
        }
    return false;
}

VideoNameEnding videoNameEnding(const std::string& path) {
    VideoNameEnding ending;
    const size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // A leading dot names a hidden file, and a dot at the end leaves no ending.
    if (dot == std::string::npos || dot == 0 || dot + 1 == base.size())
        return ending;
    ending.text = base.substr(dot);
    // For "a/Clip.MP4", text stays ".MP4" while "mp4" is looked up; ".avi" gives Other and leaves
    // format at Mp4.
    ending.kind = findVideoFormat(lowerCase(ending.text.substr(1)), ending.format)
                      ? VideoNameEnding::Format
                      : VideoNameEnding::Other;
    return ending;
}

bool videoRateFits(VideoFormat format, double fps, std::string& error) {
    if (format != VideoFormat::Gif || !(fps > kGifMostFramesPerSecond))
        return true;
    error = "a GIF shows at most " + std::to_string(kGifMostFramesPerSecond) +
             " frames a second (players show a shorter delay as 1/10 s)";
    return false;
}
