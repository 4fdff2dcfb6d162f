// The control slider's value box text.
#include "app/control_slider.h"

#include "app/slider_value_text.h"

#include <cstdio>
#include <string>

ControlSlider::ControlSlider(int x, int y, int w, int h, const char* label)
    : Fl_Value_Slider(x, y, w, h, label) {}

int ControlSlider::format(char* buffer) {
    // The step was set from a float; narrowing the stored double gives that float back.
    const std::string text = sliderValueText(value(), static_cast<float>(step()));
    return std::snprintf(buffer, 128, "%s", text.c_str());
}
