// libFuzzer target for modeler-render's command line: the bytes split into
// arguments at line ends. A line it accepts must give a frame range within the
// sequence and values a float holds, and its values file rows must be
// computable for those frames.
#include "render/frame_schedule.h"
#include "render/render_options.h"
#include "render/values_csv.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(in, line) && args.size() < 64;)
        args.push_back(line);
    const CommandLine parsed = parseCommandLine(args);
    if (parsed.action != CommandLineAction::Render)
        return 0;
    const RenderOptions& o = parsed.options;
    const bool empty = o.lastFrame < o.firstFrame;
    if (o.frameCount < 1 || o.firstFrame < 0 || o.lastFrame >= o.frameCount ||
        (empty && !o.partGiven))
        std::abort();  // the parser must never hand out frames outside the sequence
    for (const ControlSetting& setting : o.settings)
        if (!(std::fabs(setting.value) <= FLT_MAX))
            std::abort();  // the view and OpenGL take every value as a float
    for (const ControlSweep& sweep : o.sweeps)
        if (!(std::fabs(sweep.from) <= FLT_MAX) || !(std::fabs(sweep.to) <= FLT_MAX))
            std::abort();
    SceneSchedule schedule;
    schedule.sweeps = o.sweeps;
    schedule.settings = o.settings;
    schedule.frameCount = o.frameCount;
    schedule.interpolation = o.interpolation;
    for (const KeyFile& key : o.keys)
        schedule.keys.push_back({key.frame, SceneValues{}});
    if (!empty) {
        valuesCsvRow(o.firstFrame, sceneValuesAtFrame(schedule, o.firstFrame));
        valuesCsvRow(o.lastFrame, sceneValuesAtFrame(schedule, o.lastFrame));
    }
    return 0;
}
