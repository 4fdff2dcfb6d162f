// Tile grid, tile frusta and the box filter.
#include "render/gl/picture_tiles.h"

#include <cmath>
#include <cstddef>

namespace {

// The near-plane coordinate of pixel edge at (0..count) between low and high;
// the ends are low and high themselves.
double edgeAt(double low, double high, int edge, int count) {
    if (edge <= 0)
        return low;
    if (edge >= count)
        return high;
    return low + (high - low) * (static_cast<double>(edge) / count);
}

// Near-equal parts of length cut into pieces of at most most: piece k starts at
// k * length / pieces.
std::vector<int> partStarts(int length, int most) {
    const int pieces = (length + most - 1) / most;
    std::vector<int> starts;
    for (int k = 0; k <= pieces; ++k)
        starts.push_back(static_cast<int>(static_cast<long long>(k) * length / pieces));
    return starts;
}

} // namespace

FrustumWindow perspectiveWindow(double fovyDegrees, double aspect, double nearPlane,
                                double farPlane) {
    const double top = nearPlane * std::tan(fovyDegrees / 2 * kPi / 180);
    const double right = top * aspect;
    return {-right, right, -top, top, nearPlane, farPlane};
}

FrustumWindow windowOfTile(const FrustumWindow& whole, int width, int height,
                           const PictureTile& tile) {
    FrustumWindow part = whole;
    part.left = edgeAt(whole.left, whole.right, tile.x, width);
    part.right = edgeAt(whole.left, whole.right, tile.x + tile.width, width);
    part.bottom = edgeAt(whole.bottom, whole.top, tile.y, height);
    part.top = edgeAt(whole.bottom, whole.top, tile.y + tile.height, height);
    return part;
}

Mat4d frustumMatrix(const FrustumWindow& w) {
    const double n = w.nearPlane, f = w.farPlane;
    Mat4d m;
    m[0] = 2 * n / (w.right - w.left);
    m[5] = 2 * n / (w.top - w.bottom);
    m[8] = (w.right + w.left) / (w.right - w.left);
    m[9] = (w.top + w.bottom) / (w.top - w.bottom);
    m[10] = -(f + n) / (f - n);
    m[11] = -1;
    m[14] = -2 * f * n / (f - n);
    return m;
}

std::vector<PictureTile> pictureTiles(int width, int height, int samples, int surfaceWidth,
                                      int surfaceHeight) {
    if (width < 1 || height < 1 || samples < 1 || surfaceWidth < samples ||
        surfaceHeight < samples)
        return {};
    const std::vector<int> columns = partStarts(width, surfaceWidth / samples);
    const std::vector<int> rows = partStarts(height, surfaceHeight / samples);
    std::vector<PictureTile> tiles;
    for (size_t r = 0; r + 1 < rows.size(); ++r)
        for (size_t c = 0; c + 1 < columns.size(); ++c)
            tiles.push_back({columns[c], rows[r], columns[c + 1] - columns[c], rows[r + 1] - rows[r]});
    return tiles;
}

void boxFilterTile(const unsigned char* tilePixels, const PictureTile& tile, int samples,
                   unsigned char* picture, int pictureWidth) {
    const size_t tileRow = static_cast<size_t>(tile.width) * samples * 3;
    const unsigned count = static_cast<unsigned>(samples * samples);
    for (int y = 0; y < tile.height; ++y)
        for (int x = 0; x < tile.width; ++x) {
            unsigned sum[3] = {0, 0, 0};
            for (int sy = 0; sy < samples; ++sy) {
                const unsigned char* sample = tilePixels +
                                              (static_cast<size_t>(y) * samples + sy) * tileRow +
                                              static_cast<size_t>(x) * samples * 3;
                for (int sx = 0; sx < samples; ++sx, sample += 3)
                    for (int c = 0; c < 3; ++c)
                        sum[c] += sample[c];
            }
            unsigned char* out =
                picture + ((static_cast<size_t>(tile.y) + y) * pictureWidth + tile.x + x) * 3;
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<unsigned char>((sum[c] + count / 2) / count);
        }
}
