// How a run's failure reaches the user: one line on standard error, led by the
// program's name.
#pragma once

#include <string>

void reportRunFailure(const std::string& message);
