// The modeler's manual text: what its man page says of it. The modeler itself
// takes no options and ignores its arguments; a build tool prints this text.
#pragma once

#include <string>

std::string modelerUsageText();
