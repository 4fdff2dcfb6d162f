// Numbers in command-line arguments, read whole: the argument must be the
// number and nothing else, within its type's range and finite.
#pragma once

#include <string>

// A decimal integer within int.
bool readInteger(const std::string& text, int& value);

// Whether text is a decimal whole number with an optional sign, of any size.
bool isWholeNumber(const std::string& text);

// Whether text is a whole number that readInteger refuses for its size.
bool isWholeNumberOutsideInt(const std::string& text);

// Why readInteger refuses text, to follow an option's name: "\"many\" is not a
// whole number", or "2147483648 is too large (at most 2147483647)" for a whole
// number outside int.
std::string integerRefusal(const std::string& text);

// A finite number, as strtod reads it.
bool readNumber(const std::string& text, double& value);

// Whether strtod reads all of text as a number, finite or not ("inf", "nan", "1e999"):
// such an argument is out of an option's range rather than no number.
bool spellsNumber(const std::string& text);

// A finite number read as a float, as the position file reader reads its values,
// then widened to double.
bool readFloatNumber(const std::string& text, double& value);

// Two integers within int as "A<separator>B", split at the first separator
// (--size WxH, --range FIRST:LAST, --part I/P). False when text is not that,
// with the reason in refusal, to follow the option's name: "TEXT: " and the
// integerRefusal of a side that is a whole number outside int, else "\"TEXT\"
// is not " and form ("WIDTHxHEIGHT in pixels").
bool readIntegerPair(const std::string& text, char separator, const std::string& form, int& first,
                     int& second, std::string& refusal);
