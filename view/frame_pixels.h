// Reading a drawn frame back from OpenGL as an in-memory image.
#pragma once

#include <vector>

// The pixels of the frame just drawn into the current context's back buffer:
// height rows of width x 3 RGB bytes, bottom row first, packed without padding.
// Empty for a frame without pixels. Leaves the pack alignment at 1 and the pack
// row length at width.
std::vector<unsigned char> readFramePixels(int width, int height);
