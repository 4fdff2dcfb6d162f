// The values a run's frames come from, read from its files: the position
// file or the key files, read as Open Position File reads them, with the
// command line's sweeps and sets on top.
#pragma once

#include "render/cli/render_options.h"
#include "render/sequence/frame_schedule.h"

#include <string>

// False, with the reason in error, when a position or key file cannot be
// read or is refused (its first line does not hold the camera).
bool loadSchedule(const RenderOptions& options, SceneSchedule& schedule, std::string& error);
