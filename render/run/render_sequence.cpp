// A run of a checked command line: its pose or keys read, its frames checked,
// then its outputs made from the output table and run over the frames.
#include "render/run/render_sequence.h"

#include "render/cli/frame_check.h"
#include "render/run/frame_loop.h"
#include "render/run/outputs/make_outputs.h"
#include "render/run/run_failure.h"
#include "render/run/scene_loading.h"

int renderSequence(const RenderOptions& options) {
    SceneSchedule schedule;
    std::string error;
    if (!loadSchedule(options, schedule, error)) {
        reportRunFailure(error);
        return 1;
    }
    // A frame that would draw numbers beyond a float stops the run before any file is written.
    if (!framesAreDrawable(options, schedule, error)) {
        reportRunFailure(error);
        return 1;
    }
    // An empty part of a farm run writes nothing.
    if (options.lastFrame < options.firstFrame)
        return 0;
    const std::vector<std::unique_ptr<Output>> outputs = makeOutputs(options);
    std::vector<Output*> run;
    for (const std::unique_ptr<Output>& output : outputs)
        run.push_back(output.get());
    return runOutputs(options, schedule, run);
}
