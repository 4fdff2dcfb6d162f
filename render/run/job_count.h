// How many processes draw a run's frames: --jobs, or by default one for each
// core the process may run on, no more than the memory available holds, and
// never more than the run has frames (a pose is drawn by the run's own process).
#pragma once

#include "render/cli/render_options.h"

#include <cstdint>

// The cores the process may run on (its CPU affinity), as nproc counts them.
int usableCores();

// The processes that draw options' frames: 1 means the run draws them itself.
int workersForRun(const RenderOptions& options);

// What one worker holds at most, in bytes, for a run of options: its share of
// the program, its offscreen context and the frames it keeps (measured on Mesa's
// llvmpipe; see docs/speed.md).
uint64_t workerBytes(const RenderOptions& options);

// The default for a machine with cores usable cores and availableBytes of memory
// free for the run: at most kMostJobs, at least 1.
int defaultJobs(int cores, uint64_t availableBytes, uint64_t bytesPerWorker);
