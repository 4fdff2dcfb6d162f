// The text a control slider shows in its value box: as many decimals as its step
// has when read at float precision (the control table's steps are 32-bit floats).
#pragma once

#include <string>

// Decimals of the step as a float: 1 for 0.1f, 2 for 0.25f, 0 for whole steps, at most 9.
int stepDecimals(float step);

// The value with the step's decimals ("2.5" for step 0.1f, "45" for step 1); "-0.0"
// shows as "0.0". A zero step, a slider without steps, shows the value as "%g" does.
std::string sliderValueText(double value, float step);
