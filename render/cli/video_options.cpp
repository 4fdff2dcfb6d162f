// Parsing and checks of --video-format, --preset and --crf.
#include "render/cli/video_options.h"

#include "render/cli/argument_numbers.h"
#include "render/cli/output_names.h"
#include "render/cli/video_format_option.h"

namespace {

bool refuse(std::string& error, const std::string& message) {
    error = message;
    return false;
}

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// The video's format, from its name or --video-format.
bool checkVideoFormat(RenderOptions& options, const VideoOptionsGiven& given, std::string& error) {
    const std::string video = outputPath(options, OutputFormat::Video);
    if (video.empty())
        return !given.format || refuse(error, "--video-format needs --video FILE");
    if (!chooseVideoFormat(video, given.format ? &given.namedFormat : nullptr, options.videoFormat,
                           error))
        return false;
    std::string tooFast;
    if (!videoRateFits(options.videoFormat, options.fps, tooFast))
        return refuse(error, "--fps " + given.fpsText + ": " + tooFast);
    return true;
}

// --preset and --crf choose libx264's settings: they need an MP4 video.
bool checkVideoSettings(const RenderOptions& options, const VideoOptionsGiven& given,
                        std::string& error) {
    const std::pair<const char*, bool> settings[] = {{"--preset", given.preset},
                                                     {"--crf", given.crf}};
    for (const auto& [option, isGiven] : settings) {
        if (!isGiven)
            continue;
        if (outputPath(options, OutputFormat::Video).empty())
            return refuse(error, std::string(option) + " needs --video FILE");
        if (options.videoFormat != VideoFormat::Mp4)
            return refuse(error, std::string(option) + " sets the H.264 encoder of an MP4 video, not " +
                                     videoFormatName(options.videoFormat));
    }
    return true;
}

}  // namespace

bool takeVideoFormatOption(VideoOptionsGiven& given, const std::string& value, std::string& error) {
    if (!findVideoFormat(value, given.namedFormat))
        return refuse(error, "--video-format " + inQuotes(value) + " is not mp4, webm or gif");
    given.format = true;
    return true;
}

bool takePresetOption(RenderOptions& options, const std::string& value, std::string& error) {
    if (!isVideoPreset(value))
        return refuse(error, "--preset " + inQuotes(value) + " is not " + videoPresetChoices());
    options.videoPreset = value;
    return true;
}

bool takeCrfOption(RenderOptions& options, const std::string& value, std::string& error) {
    int crf = 0;
    if (!readInteger(value, crf))
        return refuse(error, "--crf " + integerRefusal(value));
    if (crf < 0 || crf > 51)
        return refuse(error, "--crf " + value + ": the quality must be within 0..51 "
                                                "(0 is lossless, 51 the worst)");
    options.videoCrf = crf;
    return true;
}

bool checkVideoOptions(RenderOptions& options, const VideoOptionsGiven& given, std::string& error) {
    return checkVideoFormat(options, given, error) && checkVideoSettings(options, given, error);
}
