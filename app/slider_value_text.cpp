// Value box text of the control sliders.
#include "app/slider_value_text.h"

#include <cmath>
#include <cstdio>

namespace {

// A float holds about nine significant decimal digits.
constexpr int kMaxDecimals = 9;

// "-0.0", "-0": a value that rounds to zero shows no sign.
void dropSignOfZero(std::string* text) {
    if (text->empty() || (*text)[0] != '-')
        return;
    if (text->find_first_not_of("0.", 1) == std::string::npos)
        text->erase(0, 1);
}

}  // namespace

int stepDecimals(float step) {
    const float magnitude = std::fabs(step);
    double scale = 1;
    for (int decimals = 0; decimals < kMaxDecimals; ++decimals, scale *= 10) {
        // The widened float has a long binary tail; rounded at this many decimals
        // and read back as a float, it is the step again once the decimals suffice.
        const double rounded = std::round(static_cast<double>(magnitude) * scale) / scale;
        if (static_cast<float>(rounded) == magnitude)
            return decimals;
    }
    return kMaxDecimals;
}

std::string sliderValueText(double value, float step) {
    char buffer[64];
    if (step == 0)
        std::snprintf(buffer, sizeof buffer, "%g", value);
    else
        std::snprintf(buffer, sizeof buffer, "%.*f", stepDecimals(step), value);
    std::string text = buffer;
    dropSignOfZero(&text);
    return text;
}
