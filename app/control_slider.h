// The value slider of one control. It is an Fl_Value_Slider in every respect but
// the text of its value box, which shows the step's decimals at float precision:
// the toolkit would take nine decimals from the widened float step 0.1f and show
// "0.100000001"-long texts that the box cuts to "000000".
#pragma once

#include <FL/Fl_Value_Slider.H>

class ControlSlider : public Fl_Value_Slider {
public:
    ControlSlider(int x, int y, int w, int h, const char* label = nullptr);

    // Writes sliderValueText of the value and the step into the toolkit's
    // 128-byte buffer; returns the length written.
    int format(char* buffer) override;
};
