// The files of a run, checked before anything is written: no two outputs may
// reach one file, nor a texture copy that a scene for POV-Ray places, and no
// output may replace a file the run reads (the position file, a key file, a
// texture).
#pragma once

#include "render/cli/render_options.h"

#include <string>

// False, with the clash naming both files (and their frames) in error, when an
// output would reach another's file or a file the run reads.
bool checkRunFiles(const RenderOptions& options, std::string& error);
