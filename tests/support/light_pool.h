// Test support: where the spot light's pool lies in a picture, for setting
// another renderer's pictures of a .glb beside the view's. A pixel is in the
// pool where the picture with the spot light on is brighter, in some channel,
// by kPoolRise or more than the same picture with the spot light off.
// Header-only; a test using it links modeler_image.
#pragma once

#include "image/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// A tenth of full scale: far above 8-bit rounding and clearly visible. Two
// pictures of one renderer share every fragment, so any rise at all is the light's.
constexpr int kPoolRise = 26;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // bottom row first

    const unsigned char* at(int x, int y) const { return &rgb[size_t((y * width + x) * 3)]; }
};

// The 24-bit BMP at path, which must be width x height; empty (with a failure) otherwise.
inline Picture loadPicture(const std::string& path, int width, int height) {
    Picture picture;
    int32_t fileWidth = 0, fileHeight = 0;
    std::string error;
    unsigned char* loaded = nullptr;
    loadBmp24(path.c_str(), fileWidth, fileHeight, loaded, error);
    std::unique_ptr<unsigned char[]> pixels(loaded);
    EXPECT_TRUE(pixels) << path << ": " << error;
    EXPECT_EQ(fileWidth, width) << path;
    EXPECT_EQ(fileHeight, height) << path;
    if (!pixels || fileWidth != width || fileHeight != height)
        return picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(pixels.get(), pixels.get() + size_t(width) * size_t(height) * 3);
    return picture;
}

using Mask = std::vector<bool>;

// Where lit is brighter than dark by kPoolRise in some channel, within inside
// (every pixel when inside is empty).
inline Mask poolOf(const Picture& lit, const Picture& dark, const Mask& inside = {}) {
    Mask mask(size_t(lit.width) * size_t(lit.height), false);
    for (size_t i = 0; i < mask.size(); ++i) {
        int rise = 0;
        for (size_t k = 0; k < 3; ++k)
            rise = std::max(rise, int(lit.rgb[3 * i + k]) - int(dark.rgb[3 * i + k]));
        mask[i] = (inside.empty() || inside[i]) && rise >= kPoolRise;
    }
    return mask;
}

inline int countOf(const Mask& mask) { return int(std::count(mask.begin(), mask.end(), true)); }

inline int bothOf(const Mask& a, const Mask& b) {
    int count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] && b[i] ? 1 : 0;
    return count;
}
