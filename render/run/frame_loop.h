// The frame loop: every output of a run opened before anything is drawn, each
// frame's values handed to the outputs that need nothing drawn, then the
// frames drawn in an offscreen context, each draw handed to the outputs that
// asked for it, and the outputs finished.
#pragma once

#include "render/cli/render_options.h"
#include "render/run/output.h"
#include "render/sequence/frame_schedule.h"

#include <vector>

// Runs outputs over the frames options writes (outputs in the output table's
// order). Returns the exit status: 0, or 1 when an output could not be opened,
// written or finished, or no offscreen context could be had (the reason is on
// standard error). The run stops at the first frame that fails, with every
// output abandoned; the frames written before it stay.
int runOutputs(const RenderOptions& options, const SceneSchedule& schedule,
               const std::vector<Output*>& outputs);
