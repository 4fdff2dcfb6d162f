// The lamp scene's seventeen controls. The scene and position files address
// controls by these indices, so their order is part of the program's contract.
#pragma once

#include <array>

enum LampControl : int {
    XPosition = 0,
    YPosition = 1,
    ZPosition = 2,
    Height = 3,
    BasePitch = 4,
    BaseRotation = 5,
    ElbowPitch = 6,
    LampRotationControl = 7,
    LampPitchControl = 8,
    Reel = 9,
    Lean = 10,
    Animation = 11,
    Mood = 12,
    Action = 13,
    LightRed = 14,
    LightGreen = 15,
    LightBlue = 16,
    LampControlCount = 17
};

// Each control's name, as its slider and the program's messages show it.
constexpr const char* kLampControlNames[LampControlCount] = {
    "X Position",
    "Y Position",
    "Z Position",
    "Height",
    "Base pitch",
    "Base rotation",
    "Elbow Pitch",
    "Lamp rotation",
    "Lamp pitch",
    "Reel",
    "Lean",
    "Animation",
    "Mood [normal,happy,angry,depressed]",
    "Action [nothing,poke,yell,confuse]",
    "Light Red value",
    "Light Green value",
    "Light Blue value",
};

// The value of every lamp control, by index.
using LampControlValues = std::array<double, LampControlCount>;
