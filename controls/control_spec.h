// One control's description: a named, bounded model parameter shown as a
// label and a slider. A control's index is its slot in the control table.
#pragma once

struct ControlSpec {
    char name[128];  // zero-terminated label text; longer names are cut to 127 bytes
    float minimum;   // slider value at its left end
    float maximum;   // slider value at its right end (may be below minimum)
    float step;      // slider step
    float value;     // slider value at start-up

    // minimum 0, maximum 1, step 0.1, value 0; the name is left for the owner to set.
    ControlSpec();
    ControlSpec(const char* name, float minimum, float maximum, float step, float value);
    ControlSpec(const ControlSpec& other) = default;
    ControlSpec& operator=(const ControlSpec& other);
};
