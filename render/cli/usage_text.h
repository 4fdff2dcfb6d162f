// The --help text of modeler-render: its options, the control indices and the exit statuses.
#pragma once

#include <string>

std::string usageText();
