// The renderer's frame in the row order an encoder's picture has.
#pragma once

#include <cstdint>

// Copies a width x height frame of RGB rows, bottom row first, into to as a
// toWidth x toHeight picture, top row first; the rows and columns beyond the
// frame's (toWidth >= width, toHeight >= height) repeat its last ones.
void copyTopRowFirst(const unsigned char* pixels, int width, int height, int toWidth, int toHeight,
                     uint8_t* to);
