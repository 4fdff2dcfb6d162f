// Whole-number reading with strtol, strtod and strtof and their end and range checks.
#include "render/cli/argument_numbers.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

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

}  // namespace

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

bool isWholeNumber(const std::string& text) {
    const size_t signLength = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return text.size() > signLength &&
           text.find_first_not_of("0123456789", signLength) == std::string::npos;
}

bool isWholeNumberOutsideInt(const std::string& text) {
    int unused = 0;
    return isWholeNumber(text) && !readInteger(text, unused);
}

std::string integerRefusal(const std::string& text) {
    if (!isWholeNumber(text))
        return "\"" + text + "\" is not a whole number";
    // readInteger refused a whole number: it is outside int.
    if (text[0] == '-')
        return text + " is too small (at least " + std::to_string(INT_MIN) + ")";
    return text + " is too large (at most " + std::to_string(INT_MAX) + ")";
}

bool readNumber(const std::string& text, double& value) {
    return readReal<double>(text, std::strtod, value);
}

bool spellsNumber(const std::string& text) {
    if (!startsLikeNumber(text))
        return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0';
}

bool readFloatNumber(const std::string& text, double& value) {
    return readReal<float>(text, std::strtof, value);
}

bool readIntegerPair(const std::string& text, char separator, const std::string& form, int& first,
                     int& second, std::string& refusal) {
    const size_t at = text.find(separator);
    if (at != std::string::npos) {
        const std::string sides[2] = {text.substr(0, at), text.substr(at + 1)};
        // A whole number outside int is named as such, not as a malformed pair.
        for (const std::string& side : sides)
            if (isWholeNumberOutsideInt(side)) {
                refusal = text + ": " + integerRefusal(side);
                return false;
            }
        if (readInteger(sides[0], first) && readInteger(sides[1], second))
            return true;
    }
    refusal = "\"" + text + "\" is not " + form;
    return false;
}
