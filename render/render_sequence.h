// The run of a checked command line: the pose from the position file and the
// --set values, the offscreen context, the frames drawn in the view's order and
// their files written as the modeler saves them.
#pragma once

#include "render/render_options.h"

// Renders and writes every frame asked for. Returns the exit status: 0, or 1
// when a file could not be read or written or no offscreen context could be
// had (the reason is on standard error). Every output is opened before the
// first frame is drawn, so one that cannot be written fails the run at once.
// Stops at the first frame that fails; the frames written before it stay, and
// the failed one's file, and the files of the whole run, are left as they were.
int renderSequence(const RenderOptions& options);
