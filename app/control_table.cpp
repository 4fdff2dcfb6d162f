// The lamp model's control table: name, minimum, maximum, step, initial value.
#include "app/control_table.h"

void fillControlTable(ControlSpec* table) {
    table[XPosition] = ControlSpec("X Position", -5, 5, 0.1f, 0);
    table[YPosition] = ControlSpec("Y Position", 0, 5, 0.1f, 0);
    table[ZPosition] = ControlSpec("Z Position", -5, 5, 0.1f, 0);
    table[Height] = ControlSpec("Height", 1, 5, 0.1f, 1);
    table[BasePitch] = ControlSpec("Base pitch", 0, 45, 1, 0);
    table[BaseRotation] = ControlSpec("Base rotation", 0, 359, 1, 0);
    table[ElbowPitch] = ControlSpec("Elbow Pitch", 0, 135, 1, 0);
    table[LampRotationControl] = ControlSpec("Lamp rotation", -135, 135, 1, 0);
    table[LampPitchControl] = ControlSpec("Lamp pitch", 0, 180, 1, 45);
    // Runs from 0 at the left to -90 at the right: dragging right tips the lamp further.
    table[Reel] = ControlSpec("Reel", 0, -90, 1, 0);
    table[Lean] = ControlSpec("Lean", 0, 90, 1, 0);
    table[Animation] = ControlSpec("Animation", 0, 100, 1, 0);
    table[Mood] = ControlSpec("Mood [normal,happy,angry,depressed]", 0, 3, 1, 0);
    table[Action] = ControlSpec("Action [nothing,poke,yell,confuse]", 0, 3, 1, 0);
    table[LightRed] = ControlSpec("Light Red value", 0, 5, 0.1f, 5);
    table[LightGreen] = ControlSpec("Light Green value", 0, 5, 0.1f, 5);
    table[LightBlue] = ControlSpec("Light Blue value", 0, 5, 0.1f, 5);
}
