// A run's failure as one line on standard error.
#include "render/run/run_failure.h"

#include <cstdio>

void reportRunFailure(const std::string& message) {
    std::fprintf(stderr, "modeler-render: %s\n", message.c_str());
}
