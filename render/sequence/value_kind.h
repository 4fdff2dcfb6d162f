// How each of a frame's values passes from one key of a sequence to the next.
#pragma once

#include "lamp/scene_values.h"

enum class ValueKind {
    Level,  // any number: interpolated
    Angle,  // radians: interpolated the shorter way round
    Step    // a choice (Mood, Action): the last key's value holds
};

ValueKind valueKind(int id);
