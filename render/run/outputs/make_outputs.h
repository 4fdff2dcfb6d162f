// The outputs a checked command line asks for, one for each row of the output
// table it gives, in the table's order; each failure's message is led by the
// row's option ("--png: ").
#pragma once

#include "render/cli/render_options.h"
#include "render/run/output.h"

#include <memory>
#include <vector>

std::vector<std::unique_ptr<Output>> makeOutputs(const RenderOptions& options);
