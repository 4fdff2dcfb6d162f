// POV-Ray's literals.
#include "export/pov/pov_text.h"

#include <cmath>
#include <cstdio>

namespace {

// Below this a value is the rounding of a zero (the view's inverse times the view).
constexpr double kRoundingZero = 1e-12;

// Digits that give back a double's every bit.
constexpr int kExactDigits = 17;

// The display's gamma, the one POV-Ray's sRGB output undoes.
constexpr double kDisplayGamma = 2.2;

// value with the given significant digits; 0 for a rounding's trace of zero or a non-number.
std::string numberWithDigits(double value, int digits) {
    if (std::fabs(value) < kRoundingZero || !std::isfinite(value))
        return "0";  // no "-0", and nothing POV-Ray cannot read
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

} // namespace

std::string povNumber(double value) { return numberWithDigits(value, 10); }

std::string povVector(double x, double y, double z) {
    return "<" + povNumber(x) + ", " + povNumber(y) + ", " + povNumber(z) + ">";
}

std::string povMirrored(Vec3d v) { return povVector(v.x, v.y, -v.z); }

std::string povMirroredExactly(Vec3d v) {
    return "<" + numberWithDigits(v.x, kExactDigits) + ", " + numberWithDigits(v.y, kExactDigits) +
           ", " + numberWithDigits(-v.z, kExactDigits) + ">";
}

double povLinear(double display) {
    return display <= 0 ? display : std::pow(display, kDisplayGamma);
}

std::string povLinearColour(double r, double g, double b) {
    return "rgb " + povVector(povLinear(r), povLinear(g), povLinear(b));
}

std::string povString(const std::string& text) {
    std::string pieces = "\"";
    for (char c : text) {
        if (c == '\\')
            pieces += "\", chr(92), \"";
        else
            pieces += c == '"' ? std::string("\\\"") : std::string(1, c);
    }
    pieces += "\"";
    return text.find('\\') == std::string::npos ? pieces : "concat(" + pieces + ")";
}
