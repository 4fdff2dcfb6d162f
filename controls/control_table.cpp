// The lamp model's control table: name (the lamp's own), minimum, maximum, step,
// initial value.
#include "controls/control_table.h"

void fillControlTable(ControlSpec* table) {
    auto entry = [table](LampControl control, float minimum, float maximum, float step,
                         float value) {
        table[control] = ControlSpec(kLampControlNames[control], minimum, maximum, step, value);
    };
    entry(XPosition, -5, 5, 0.1f, 0);
    entry(YPosition, 0, 5, 0.1f, 0);
    entry(ZPosition, -5, 5, 0.1f, 0);
    entry(Height, 1, 5, 0.1f, 1);
    entry(BasePitch, 0, 45, 1, 0);
    entry(BaseRotation, 0, 359, 1, 0);
    entry(ElbowPitch, 0, 135, 1, 0);
    entry(LampRotationControl, -135, 135, 1, 0);
    entry(LampPitchControl, 0, 180, 1, 45);
    // Runs from 0 at the left to -90 at the right: dragging right tips the lamp further.
    entry(Reel, 0, -90, 1, 0);
    entry(Lean, 0, 90, 1, 0);
    entry(Animation, 0, 100, 1, 0);
    entry(Mood, 0, 3, 1, 0);
    entry(Action, 0, 3, 1, 0);
    entry(LightRed, 0, 5, 0.1f, 5);
    entry(LightGreen, 0, 5, 0.1f, 5);
    entry(LightBlue, 0, 5, 0.1f, 5);
}
