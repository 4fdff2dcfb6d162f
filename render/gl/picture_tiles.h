// The antialiased picture's arithmetic, without OpenGL: the picture drawn
// samples x samples times larger is cut into tiles that fit the drawing
// surface, each tile is drawn through its own part of the view's frustum, and
// each pixel is the average of its samples x samples block.
#pragma once

#include "common/vector_math.h"

#include <vector>

// A part of a picture, in the picture's pixels counted from its bottom-left corner.
struct PictureTile {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A perspective viewing volume as glFrustum takes it: the window on the near
// plane (eye units) and the distances of the near and far planes.
struct FrustumWindow {
    double left = 0, right = 0, bottom = 0, top = 0;
    double nearPlane = 0, farPlane = 0;
};

// The frustum gluPerspective makes: fovyDegrees high, aspect wide per high.
FrustumWindow perspectiveWindow(double fovyDegrees, double aspect, double nearPlane,
                                double farPlane);

// The part of whole that tile of a width x height picture sees. Tiles that
// share an edge of the picture's pixel grid get the same value for it, and the
// picture's own edges keep whole's values, so the tiles' parts fill whole exactly.
FrustumWindow windowOfTile(const FrustumWindow& whole, int width, int height,
                           const PictureTile& tile);

// glFrustum's matrix of window.
Mat4d frustumMatrix(const FrustumWindow& window);

// The tiles of a width x height picture whose samples x samples blocks are drawn
// on a surface of at most surfaceWidth x surfaceHeight pixels: the fewest
// columns and rows that fit, of sizes that differ by at most one pixel, row by
// row from the bottom. Every pixel's block lies in one tile. Empty when a block
// cannot fit the surface or a size is not positive.
std::vector<PictureTile> pictureTiles(int width, int height, int samples, int surfaceWidth,
                                      int surfaceHeight);

// Averages each samples x samples block of tilePixels (RGB bytes, bottom row
// first, tile.width * samples pixels a row) into tile's place in picture (RGB,
// bottom row first, pictureWidth pixels a row). Each channel is the block's sum
// plus half the block's count, divided by the count: the nearest whole value,
// halves rounded up, the same on every machine.
void boxFilterTile(const unsigned char* tilePixels, const PictureTile& tile, int samples,
                   unsigned char* picture, int pictureWidth);
