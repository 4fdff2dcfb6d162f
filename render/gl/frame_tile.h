// A tile of a larger picture of a frame as the renderer draws it: where on the
// drawing surface it goes and which part of the view's frustum it shows.
#pragma once

#include "common/vector_math.h"

// The viewport's size from the surface's bottom-left corner, and the projection
// of the tile's part of the frustum.
struct FrameTile {
    int width = 0;
    int height = 0;
    Mat4d projection;
};

// Sets the viewport and the projection of tile; leaves the model-view matrix current.
void aimAtTile(const FrameTile& tile);
