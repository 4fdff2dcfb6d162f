// Numbers in command-line arguments, read whole: the argument must be the
// number and nothing else, within its type's range and finite.
#pragma once

#include <string>

// A decimal integer within int.
bool readInteger(const std::string& text, int& value);

// A finite number, as strtod reads it.
bool readNumber(const std::string& text, double& value);

// A finite number read as a float, as the position file reader reads its values,
// then widened to double.
bool readFloatNumber(const std::string& text, double& value);
