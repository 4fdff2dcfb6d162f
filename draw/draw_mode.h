// The two drawing choices a user makes: how polygons are drawn and how finely
// curved shapes are tessellated.
#pragma once

#include <cstdint>

enum class DrawMode : int32_t {
    Normal = 1,     // filled, smooth shaded
    Wireframe = 2,  // lines, flat shaded
    FlatShaded = 3  // filled, flat shaded
};

enum class RenderQuality : int32_t { High = 0, Medium = 1, Low = 2, Poor = 3 };
