// The antialiased picture's arithmetic: the tile grid covers the picture once
// within the surface, the tiles' frusta fill the view's frustum exactly and
// project every point where the whole frustum does, and the box filter's
// rounding and placement.
#include "render/gl/picture_tiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// gluPerspective's matrix as GLU documents it, column-major.
std::array<double, 16> gluPerspectiveMatrix(double fovyDegrees, double aspect, double zNear,
                                            double zFar) {
    const double f = 1 / std::tan(fovyDegrees / 2 * M_PI / 180);
    std::array<double, 16> m{};
    m[0] = f / aspect;
    m[5] = f;
    m[10] = (zFar + zNear) / (zNear - zFar);
    m[11] = -1;
    m[14] = 2 * zFar * zNear / (zNear - zFar);
    return m;
}

struct GridCase {
    int width, height, samples, surfaceWidth, surfaceHeight;
    int columns, rows;  // the fewest that fit
};

const GridCase kGrids[] = {
    {340, 296, 1, 340, 296, 1, 1},      {340, 296, 4, 1360, 1184, 1, 1},
    {340, 296, 4, 4096, 4096, 1, 1},    {1920, 1080, 4, 4096, 4096, 2, 2},
    {4096, 4096, 8, 4096, 4096, 8, 8},  {4096, 1, 8, 4096, 8, 8, 1},
    {7, 5, 3, 10, 9, 3, 2},             {1, 1, 8, 8, 8, 1, 1},
    {600, 400, 8, 4096, 3200, 2, 1},    {2100, 100, 2, 4096, 200, 2, 1},
};

TEST(PictureTiles, TheGridCoversEveryPixelOnceWithinTheSurface) {
    for (const GridCase& c : kGrids) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " N=" +
                     std::to_string(c.samples));
        const std::vector<PictureTile> tiles =
            pictureTiles(c.width, c.height, c.samples, c.surfaceWidth, c.surfaceHeight);
        ASSERT_EQ(tiles.size(), static_cast<size_t>(c.columns * c.rows));
        std::vector<int> covered(static_cast<size_t>(c.width) * c.height, 0);
        int smallestWidth = c.width, largestWidth = 0;
        for (const PictureTile& tile : tiles) {
            EXPECT_LE(tile.width * c.samples, c.surfaceWidth);
            EXPECT_LE(tile.height * c.samples, c.surfaceHeight);
            smallestWidth = std::min(smallestWidth, tile.width);
            largestWidth = std::max(largestWidth, tile.width);
            for (int y = tile.y; y < tile.y + tile.height; ++y)
                for (int x = tile.x; x < tile.x + tile.width; ++x)
                    ++covered.at(static_cast<size_t>(y) * c.width + x);
        }
        EXPECT_LE(largestWidth - smallestWidth, 1);
        for (int count : covered)
            ASSERT_EQ(count, 1);
        // Row by row from the bottom: the first tile is at the picture's corner.
        EXPECT_EQ(tiles.front().x, 0);
        EXPECT_EQ(tiles.front().y, 0);
    }
}

TEST(PictureTiles, NoGridWhereABlockDoesNotFit) {
    EXPECT_TRUE(pictureTiles(10, 10, 8, 7, 100).empty());
    EXPECT_TRUE(pictureTiles(10, 10, 8, 100, 7).empty());
    EXPECT_TRUE(pictureTiles(0, 10, 2, 100, 100).empty());
    EXPECT_TRUE(pictureTiles(10, 10, 0, 100, 100).empty());
}

TEST(PictureTiles, TheWholePictureIsGluPerspectivesFrustum) {
    for (double aspect : {340.0 / 296, 1920.0 / 1080, 1.0 / 4096, 7.0 / 5}) {
        SCOPED_TRACE(aspect);
        const FrustumWindow whole = perspectiveWindow(30, aspect, 1, 100);
        const std::array<double, 16> expected = gluPerspectiveMatrix(30, aspect, 1, 100);
        const Mat4d got = frustumMatrix(whole);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-14 * (1 + std::fabs(expected[i]))) << i;
    }
}

TEST(PictureTiles, TheTilesFrustaFillTheWholeFrustumExactly) {
    const int width = 7, height = 5;
    const FrustumWindow whole = perspectiveWindow(30, 7.0 / 5, 1, 100);
    const std::vector<PictureTile> tiles = pictureTiles(width, height, 3, 10, 9);
    ASSERT_EQ(tiles.size(), 6u);
    for (const PictureTile& tile : tiles) {
        const FrustumWindow part = windowOfTile(whole, width, height, tile);
        EXPECT_EQ(part.nearPlane, whole.nearPlane);
        EXPECT_EQ(part.farPlane, whole.farPlane);
        EXPECT_TRUE(tile.x != 0 || part.left == whole.left);
        EXPECT_TRUE(tile.x + tile.width != width || part.right == whole.right);
        EXPECT_TRUE(tile.y != 0 || part.bottom == whole.bottom);
        EXPECT_TRUE(tile.y + tile.height != height || part.top == whole.top);
        // The neighbour on the right and the one above share the edge bit for bit.
        for (const PictureTile& other : tiles) {
            const FrustumWindow next = windowOfTile(whole, width, height, other);
            EXPECT_TRUE(other.x != tile.x + tile.width || other.y != tile.y ||
                        next.left == part.right);
            EXPECT_TRUE(other.y != tile.y + tile.height || other.x != tile.x ||
                        next.bottom == part.top);
        }
    }
}

// Where the column-major projection puts an eye-space point in a width x height
// viewport, in pixels from its bottom-left corner.
void projectToPixel(const Mat4d& m, const double eye[3], int width, int height, double& px,
                    double& py) {
    const double x = m[0] * eye[0] + m[8] * eye[2];
    const double y = m[5] * eye[1] + m[9] * eye[2];
    const double w = -eye[2];
    px = (x / w + 1) / 2 * width;
    py = (y / w + 1) / 2 * height;
}

TEST(PictureTiles, ATileProjectsEveryPointWhereTheWholeFrustumDoes) {
    const int width = 7, height = 5, samples = 3;
    const FrustumWindow whole = perspectiveWindow(30, 7.0 / 5, 1, 100);
    const Mat4d wholeMatrix = frustumMatrix(whole);
    const double points[][3] = {{0, 0, -5}, {1.1, -0.4, -3}, {-2, 1.5, -20}, {0.3, 0.2, -1.5}};
    for (const PictureTile& tile : pictureTiles(width, height, samples, 10, 9)) {
        const Mat4d tileMatrix = frustumMatrix(windowOfTile(whole, width, height, tile));
        for (const auto& point : points) {
            double wx = 0, wy = 0, tx = 0, ty = 0;
            projectToPixel(wholeMatrix, point, width * samples, height * samples, wx, wy);
            projectToPixel(tileMatrix, point, tile.width * samples, tile.height * samples, tx, ty);
            EXPECT_NEAR(tx + tile.x * samples, wx, 1e-9);
            EXPECT_NEAR(ty + tile.y * samples, wy, 1e-9);
        }
    }
}

TEST(PictureTiles, TheBoxFilterAveragesEachBlockRoundingHalvesUp) {
    // A 2 x 1 tile of 2 x 2 blocks at (1, 1) of a 4 x 3 picture. The left
    // block's channels average 0.25, 0.5 and 0.75; the right block's 254.75, 9
    // and 0.75.
    const unsigned char samples[2][4][3] = {
        // bottom sample row: left block, right block
        {{0, 1, 1}, {0, 0, 1}, {255, 9, 0}, {254, 9, 0}},
        {{0, 0, 1}, {1, 1, 0}, {255, 9, 0}, {255, 9, 3}},
    };
    std::vector<unsigned char> picture(4 * 3 * 3, 77);
    boxFilterTile(&samples[0][0][0], PictureTile{1, 1, 2, 1}, 2, picture.data(), 4);
    for (size_t i = 0; i < picture.size(); ++i) {
        const size_t pixel = i / 3;
        if (pixel == 5 || pixel == 6)
            continue;
        EXPECT_EQ(picture[i], 77) << "outside the tile, byte " << i;
    }
    const unsigned char left[3] = {0, 1, 1}, right[3] = {255, 9, 1};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(picture[5 * 3 + c], left[c]) << c;
        EXPECT_EQ(picture[6 * 3 + c], right[c]) << c;
    }
}

} // namespace
