// Whole-number reading with strtol, strtod and strtof and their end and range checks.
#include "render/argument_numbers.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// strtol and strtod skip leading blanks; an argument that starts with one is no number.
bool startsLikeNumber(const std::string& text) {
    return !text.empty() && !std::isspace(static_cast<unsigned char>(text[0]));
}

// A whole finite number as parse (strtod or strtof) reads it; an underflow to
// a tiny value is accepted, an overflow is not.
template <typename Real>
bool readReal(const std::string& text, Real (*parse)(const char*, char**), double& value) {
    if (!startsLikeNumber(text))
        return false;
    errno = 0;
    char* end = nullptr;
    const Real number = parse(text.c_str(), &end);
    if (*end != '\0' || !std::isfinite(number) || (errno == ERANGE && std::fabs(number) > 1))
        return false;
    value = static_cast<double>(number);
    return true;
}

} // namespace

bool readInteger(const std::string& text, int& value) {
    if (!startsLikeNumber(text))
        return false;
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || number < INT_MIN || number > INT_MAX)
        return false;
    value = static_cast<int>(number);
    return true;
}

bool readNumber(const std::string& text, double& value) {
    return readReal<double>(text, std::strtod, value);
}

bool readFloatNumber(const std::string& text, double& value) {
    return readReal<float>(text, std::strtof, value);
}
