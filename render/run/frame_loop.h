// The frame loop: every output of a run opened before anything is drawn, each
// frame's values handed to the outputs that need nothing drawn, then the
// frames drawn in an offscreen context (this process's, or its workers' for a
// sequence with --jobs above 1), each draw handed to the outputs that asked for
// it in frame order, and the outputs finished.
#pragma once

#include "render/cli/render_options.h"
#include "render/run/output.h"
#include "render/sequence/frame_schedule.h"

#include <vector>

// Runs outputs over the frames options writes (outputs in the output table's
// order). Returns the exit status: 0, or 1 when an output could not be opened,
// written or finished, or no offscreen context could be had (the reason is on
// standard error). The run stops at the first frame that fails, with every
// output abandoned; the frames written before it stay. A worker that dies ends
// the run as a failed frame does. Workers are forked before any OpenGL context
// of this process exists: a process that has made one must not run workers.
int runOutputs(const RenderOptions& options, const SceneSchedule& schedule,
               const std::vector<Output*>& outputs);
