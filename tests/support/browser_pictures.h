// Test support: a web viewer's pictures of a scene set beside modeler-render's
// BMP pictures of the same pose and size. Each side gives three pictures: lit,
// the spot light off, and the spot light off with the lamp gone; the viewer
// also gives a mask of the rug. The lamp's pixels (those that change when it
// leaves) must agree to a 1-pixel band, and the spot light's pool on the rug
// (its lights fade with the square of the distance, the view's do not) must
// cover most of the pixels it covers in the modeler's picture.
// Test binaries that use it link modeler_image.
#pragma once

#include "image/bmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace browser_pictures {

// A pixel is in the pool where the spot light raises one of its channels by at
// least this over the same picture with the spot light off: a tenth of full
// scale, far above 8-bit rounding and clearly visible. Both pictures of one
// renderer share every fragment, so any rise at all is the light's.
constexpr int kPoolRise = 26;
// The part of the modeler's pool that the viewer must light as well.
constexpr double kPoolCoverage = 0.7;
// A pose "has a pool on the rug" with at least this many pool pixels there.
constexpr int kLeastPool = 500;
// The lamp has at least this many pixels in every pose compared.
constexpr int kLeastLamp = 1000;

// The spot light off: its colour controls at 0.
const std::vector<std::string> kSpotOff = {"--set", "14=0", "--set", "15=0", "--set", "16=0"};
// Far above the room, out of the picture: the room alone, the lamp's pixels told
// apart from it (the fixed-function view casts no shadows).
const std::vector<std::string> kLampAway = {"--set", "1=100"};

// A pose as modeler-render's command line gives it.
struct Pose {
    const char* name;
    std::vector<std::string> controls;
};

// Poses whose spot light falls on the rug: the start-up lamp, a red light on a
// lamp turned on its base, and a green-blue one on a lamp moved and bent.
const Pose kPoses[] = {
    {"start-up", {}},
    {"red light, turned", {"--set", "15=0", "--set", "16=0", "--set", "5=200", "--set", "8=60"}},
    {"cyan light, moved", {"--set", "14=0", "--set", "0=-2", "--set", "2=2", "--set", "6=30"}},
};

inline std::vector<std::string> joined(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // bottom row first
};

inline Picture load(const std::string& path, int width, int height) {
    Picture picture;
    int32_t w = 0, h = 0;
    std::string error;
    std::unique_ptr<unsigned char[]> pixels(loadBmp24(path.c_str(), &w, &h, &error));
    EXPECT_TRUE(pixels) << path << ": " << error;
    EXPECT_EQ(w, width) << path;
    EXPECT_EQ(h, height) << path;
    if (!pixels || w != width || h != height)
        return picture;
    picture.width = w;
    picture.height = h;
    picture.rgb.assign(pixels.get(), pixels.get() + size_t(w) * size_t(h) * 3);
    return picture;
}

struct Mask {
    int width = 0, height = 0;
    std::vector<bool> in;

    bool at(int x, int y) const { return in[size_t(y * width + x)]; }
    int count() const { return int(std::count(in.begin(), in.end(), true)); }
};

inline Mask emptyLike(const Picture& picture) {
    return {picture.width, picture.height, std::vector<bool>(picture.rgb.size() / 3, false)};
}

// Where the two pictures differ at all.
inline Mask differences(const Picture& a, const Picture& b) {
    Mask mask = emptyLike(a);
    for (size_t i = 0; i < mask.in.size(); ++i)
        mask.in[i] = !std::equal(&a.rgb[3 * i], &a.rgb[3 * i + 3], &b.rgb[3 * i]);
    return mask;
}

// Where lit is brighter than dark by kPoolRise in some channel, within inside.
inline Mask pool(const Picture& lit, const Picture& dark, const Mask& inside) {
    Mask mask = emptyLike(lit);
    for (size_t i = 0; i < mask.in.size(); ++i) {
        int rise = 0;
        for (size_t k = 0; k < 3; ++k)
            rise = std::max(rise, int(lit.rgb[3 * i + k]) - int(dark.rgb[3 * i + k]));
        mask.in[i] = inside.in[i] && rise >= kPoolRise;
    }
    return mask;
}

// The white pixels of a mask picture.
inline Mask white(const Picture& picture) {
    Mask mask = emptyLike(picture);
    for (size_t i = 0; i < mask.in.size(); ++i)
        mask.in[i] = picture.rgb[3 * i] > 127;
    return mask;
}

// The pixels of mask with all eight neighbours in it too (a 1-pixel band off).
inline Mask eroded(const Mask& mask) {
    Mask inner{mask.width, mask.height, std::vector<bool>(mask.in.size(), false)};
    for (int y = 1; y + 1 < mask.height; ++y)
        for (int x = 1; x + 1 < mask.width; ++x) {
            bool all = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    all = all && mask.at(x + dx, y + dy);
            inner.in[size_t(y * mask.width + x)] = all;
        }
    return inner;
}

// The pixels of a that are more than one pixel from every pixel of b.
inline int outsideBand(const Mask& a, const Mask& b) {
    int count = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            if (!a.at(x, y))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = near || (nx >= 0 && ny >= 0 && nx < b.width && ny < b.height &&
                                    b.at(nx, ny));
                }
            count += near ? 0 : 1;
        }
    return count;
}

inline int bothOf(const Mask& a, const Mask& b) {
    int count = 0;
    for (size_t i = 0; i < a.in.size(); ++i)
        count += a.in[i] && b.in[i] ? 1 : 0;
    return count;
}

// How the viewer's pool is set beside the modeler's.
enum class PoolCheck {
    // A pose's file, its spot light as strong as the pose's reach to the surface
    // it lights: the viewer lights most of the modeler's pool.
    Covers,
    // A frame of an animated file, whose light keeps its first frame's strength
    // (glTF animates transforms only): the viewer's pool, smaller or larger, lies
    // where the modeler's is.
    LiesWithin,
};

// The files of one pose: PREFIX-view.bmp, PREFIX-view-spot-off.bmp and
// PREFIX-view-no-lamp.bmp from modeler-render; the viewer's under viewerPrefix
// as -lit, -spot-off, -no-lamp and -rug.
inline void expectLampAndPoolAsTheModeler(const std::string& viewPrefix,
                                          const std::string& viewerPrefix, int width,
                                          int height, const std::string& name,
                                          PoolCheck check = PoolCheck::Covers) {
    const Picture view = load(viewPrefix + "-view.bmp", width, height),
                  viewOff = load(viewPrefix + "-view-spot-off.bmp", width, height),
                  viewNoLamp = load(viewPrefix + "-view-no-lamp.bmp", width, height),
                  viewer = load(viewerPrefix + "-lit.bmp", width, height),
                  viewerOff = load(viewerPrefix + "-spot-off.bmp", width, height),
                  viewerNoLamp = load(viewerPrefix + "-no-lamp.bmp", width, height),
                  rugPicture = load(viewerPrefix + "-rug.bmp", width, height);
    for (const Picture* picture :
         {&view, &viewOff, &viewNoLamp, &viewer, &viewerOff, &viewerNoLamp, &rugPicture})
        ASSERT_EQ(picture->width, width);

    // The lamp: the pixels that change when it leaves, in each renderer.
    const Mask viewLamp = differences(viewOff, viewNoLamp);
    const Mask viewerLamp = differences(viewerOff, viewerNoLamp);
    EXPECT_GT(viewLamp.count(), kLeastLamp) << "the lamp is in the picture";
    EXPECT_EQ(outsideBand(viewLamp, viewerLamp), 0) << "lamp pixels the viewer leaves out";
    EXPECT_EQ(outsideBand(viewerLamp, viewLamp), 0) << "lamp pixels the viewer adds";

    // The pool: on the rug, a band in from its edges and the lamp's.
    const Mask rug = eroded(white(rugPicture));
    const Mask viewPool = pool(view, viewOff, rug);
    const Mask viewerPool = pool(viewer, viewerOff, rug);
    const int viewCount = viewPool.count(), shared = bothOf(viewPool, viewerPool);
    EXPECT_GE(viewCount, kLeastPool) << "the pose has no pool on the rug";
    if (check == PoolCheck::Covers) {
        EXPECT_GE(shared, kPoolCoverage * viewCount)
            << "the viewer lights " << shared << " of the modeler's " << viewCount
            << " pool pixels on the rug (its own pool: " << viewerPool.count() << ")";
    } else {
        EXPECT_GE(viewerPool.count(), kLeastPool) << "the viewer has no pool on the rug";
        EXPECT_GE(shared, kPoolCoverage * viewerPool.count())
            << shared << " of the viewer's " << viewerPool.count()
            << " pool pixels on the rug lie in the modeler's pool of " << viewCount;
    }
    std::printf("%s: lamp %d pixels; pool %d pixels in the view, %d in the viewer, %d shared "
                "(%.0f%%)\n",
                name.c_str(), viewLamp.count(), viewCount, viewerPool.count(), shared,
                viewCount ? 100.0 * shared / viewCount : 0.0);
}

} // namespace browser_pictures
