// Parsing and checks of keys, camera values, --interpolate, --fps and --part.
#include "render/cli/animation_options.h"

#include "common/failure.h"
#include "lamp/camera_values.h"
#include "render/cli/argument_numbers.h"
#include "render/cli/output_names.h"
#include "render/sequence/frame_names.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace {

std::string valueLabel(int id) {
    return isCameraValueId(id) ? cameraValueName(static_cast<CameraValue>(id - LampControlCount))
                               : "control " + std::to_string(id);
}

}  // namespace

bool readValueId(const std::string& text, int& id, std::string& error) {
    CameraValue camera = Elevation;
    if (findCameraValue(text, camera)) {
        id = cameraValueId(camera);
        return true;
    }
    if (!readInteger(text, id) && !isWholeNumber(text))
        return fail(error, "\"" + text +
                               "\" is not a control index (a whole number) or a camera "
                               "value (elevation, azimuth, twist, dolly, look-x, look-y, look-z)");
    if (!readInteger(text, id) || id < 0 || id >= LampControlCount)
        return fail(error, "control index " + text + " is outside 0.." +
                               std::to_string(LampControlCount - 1));
    return true;
}

namespace {

// A camera value or a sweep end is kept as given, but must be a number the
// drawing's floats hold; degrees become fewer radians, which they hold too.
bool readNumberWithinFloat(int id, const std::string& text, double& value) {
    if (!readNumber(text, value) || !(std::fabs(value) <= FLT_MAX))
        return false;
    if (isCameraValueId(id))
        value = cameraValueFromCommandLine(static_cast<CameraValue>(id - LampControlCount), value);
    return true;
}

} // namespace

bool readSetNumber(int id, const std::string& text, double& value) {
    if (isCameraValueId(id))
        return readNumberWithinFloat(id, text, value);
    return readFloatNumber(text, value);
}

bool readSweepNumber(int id, const std::string& text, double& value) {
    return readNumberWithinFloat(id, text, value);
}

const char* valueHolder(int id) { return isCameraValueId(id) ? "the camera" : "a control"; }

bool takeKeyOption(RenderOptions& options, const std::string& value, std::string& error) {
    const size_t at = value.find('=');
    int frame = 0;
    if (at != std::string::npos && isWholeNumberOutsideInt(value.substr(0, at)))
        return fail(error, "--key " + value + ": the frame " + integerRefusal(value.substr(0, at)));
    if (at == std::string::npos || !readInteger(value.substr(0, at), frame))
        return fail(error, "--key \"" + value + "\" is not FRAME=FILE");
    const std::string path = value.substr(at + 1);
    if (frame < 0)
        return fail(error, "--key " + value + ": a key's frame is 0 or more");
    if (path.empty())
        return fail(error, "--key " + value + " needs a position file name");
    for (const KeyFile& key : options.keys)
        if (key.frame == frame)
            return fail(error,
                        "--key " + value + ": frame " + std::to_string(frame) + " is keyed twice");
    const auto later = std::find_if(options.keys.begin(), options.keys.end(),
                                    [frame](const KeyFile& key) { return key.frame > frame; });
    options.keys.insert(later, KeyFile{frame, path});
    return true;
}

bool takeInterpolateOption(RenderOptions& options, const std::string& value, std::string& error) {
    if (value == "linear")
        options.interpolation = Interpolation::Linear;
    else if (value == "smooth")
        options.interpolation = Interpolation::Smooth;
    else
        return fail(error, "--interpolate \"" + value + "\" is not linear or smooth");
    return true;
}

bool takeFpsOption(RenderOptions& options, const std::string& value, std::string& error) {
    double fps = 0;
    if (!readNumber(value, fps) && !spellsNumber(value))
        return fail(error, "--fps \"" + value + "\" is not a number");
    // Far below a frame in ten seconds FFmpeg's MP4 muxer loses frames or gives up.
    if (!readNumber(value, fps) || fps < 0.1 || fps > 1000)
        return fail(error, "--fps " + value + ": frames per second must be within 0.1..1000");
    options.fps = fps;
    return true;
}

bool takePartOption(RenderOptions& options, const std::string& value, std::string& error) {
    std::string reason;
    if (!readFramePart(value, options.part, reason))
        return fail(error, "--part " + reason);
    options.partGiven = true;
    return true;
}

bool settleKeyedFrames(RenderOptions& options, bool framesGiven, std::string& error) {
    if (options.keys.empty())
        return true;
    if (!options.positionFile.empty())
        return fail(error, "the keys give the pose: a position file " + options.positionFile +
                               " cannot be given with --key");
    options.sequence = true;
    if (!framesGiven) {
        if (options.keys.back().frame == INT_MAX)
            return fail(error, "--key: the last key's frame is too large for a sequence");
        options.frameCount = options.keys.back().frame + 1;
    }
    return true;
}

bool checkAnimation(RenderOptions& options, bool rangeGiven, bool fpsGiven, bool interpolateGiven,
                    std::string& error) {
    for (const ControlSetting& setting : options.settings)
        for (const ControlSweep& sweep : options.sweeps)
            if (setting.index == sweep.index)
                return fail(error, valueLabel(setting.index) +
                                       " is given both --set and --sweep: give one of them");
    if (options.partGiven) {
        if (!options.sequence)
            return fail(error, "--part needs --frames N or --key");
        if (rangeGiven)
            return fail(error, "--part and --range both choose the frames: give one of them");
        framesOfPart(options.part, options.frameCount, options.firstFrame, options.lastFrame);
    }
    const std::string video = outputPath(options, OutputFormat::Video);
    if (!video.empty() && (rangeGiven || options.partGiven))
        return fail(error, std::string("--video writes the whole sequence: it cannot be "
                                       "split with ") +
                               (rangeGiven ? "--range" : "--part"));
    // Every part would write its frames over the others' in the one file.
    for (const OutputFormat format : {OutputFormat::Gltf, OutputFormat::Html}) {
        const std::string path = outputPath(options, format);
        if (!path.empty() && options.partGiven && !hasFrameNumberField(path))
            return fail(error, std::string(outputKind(format).option) + " " + path +
                                   ": a name without # is one animated file of the run, which "
                                   "--part cannot split: give the name a # for a file per "
                                   "frame, or --range FIRST:LAST for one file of those frames");
    }
    // Sweeps are straight lines: without keys the choice would change nothing.
    if (interpolateGiven && options.keys.empty())
        return fail(error, "--interpolate needs --key FRAME=FILE");
    const std::string html = outputPath(options, OutputFormat::Html);
    if (fpsGiven && video.empty() && (html.empty() || !options.sequence || hasFrameNumberField(html)))
        return fail(error, "--fps needs --video FILE or an animated --html FILE");
    return true;
}
