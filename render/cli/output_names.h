// The files a checked command line writes: each output's FILE, the names its
// frames get, and the list the clash check reads. Pure: no file is read.
#pragma once

#include "render/cli/render_options.h"

#include <string>
#include <vector>

// The FILE of the output, or empty when the run does not write it.
std::string outputPath(const RenderOptions& options, OutputFormat format);

// Every output of the run, for the check that no two reach one file.
std::vector<OutputPath> outputPaths(const RenderOptions& options);
// The frames those outputs are written for.
OutputFrames outputFrames(const RenderOptions& options);

// The name an output of frame gets: the path as given outside a sequence, with
// the frame number in its '#' run inside one.
std::string outputFileName(const RenderOptions& options, const std::string& path, int frame);

// Whether the output given as path writes its frames with numbered names: a
// sequence's output of a file a frame, or an animated one's name with '#'.
bool isNumberedOutput(const RenderOptions& options, const OutputKind& kind, const std::string& path);
