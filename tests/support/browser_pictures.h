// Test support: a web viewer's pictures of a scene set beside modeler-render's
// BMP pictures of the same pose and size. Each side gives three pictures: lit,
// the spot light off, and the spot light off with the lamp gone; the viewer
// also gives a mask of the rug. The lamp's pixels (those that change when it
// leaves) must agree to a 1-pixel band, and the spot light's pool on the rug
// (its lights fade with the square of the distance, the view's do not) must
// cover most of the pixels it covers in the modeler's picture.
// Test binaries that use it link modeler_image.
#pragma once

#include "support/light_pool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace browser_pictures {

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

// Where the two pictures differ at all.
inline Mask differences(const Picture& a, const Picture& b) {
    Mask mask(a.rgb.size() / 3, false);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = !std::equal(&a.rgb[3 * i], &a.rgb[3 * i + 3], &b.rgb[3 * i]);
    return mask;
}

// The white pixels of a mask picture.
inline Mask white(const Picture& picture) {
    Mask mask(picture.rgb.size() / 3, false);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = picture.rgb[3 * i] > 127;
    return mask;
}

// The pixels of a width x height mask with all eight neighbours in it too (a
// 1-pixel band off).
inline Mask eroded(const Mask& mask, int width, int height) {
    Mask inner(mask.size(), false);
    for (int y = 1; y + 1 < height; ++y)
        for (int x = 1; x + 1 < width; ++x) {
            bool all = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    all = all && mask[size_t((y + dy) * width + x + dx)];
            inner[size_t(y * width + x)] = all;
        }
    return inner;
}

// The pixels of a that are more than one pixel from every pixel of b (both
// width x height).
inline int outsideBand(const Mask& a, const Mask& b, int width, int height) {
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!a[size_t(y * width + x)])
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = near || (nx >= 0 && ny >= 0 && nx < width && ny < height &&
                                    b[size_t(ny * width + nx)]);
                }
            count += near ? 0 : 1;
        }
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
    const Picture view = loadPicture(viewPrefix + "-view.bmp", width, height),
                  viewOff = loadPicture(viewPrefix + "-view-spot-off.bmp", width, height),
                  viewNoLamp = loadPicture(viewPrefix + "-view-no-lamp.bmp", width, height),
                  viewer = loadPicture(viewerPrefix + "-lit.bmp", width, height),
                  viewerOff = loadPicture(viewerPrefix + "-spot-off.bmp", width, height),
                  viewerNoLamp = loadPicture(viewerPrefix + "-no-lamp.bmp", width, height),
                  rugPicture = loadPicture(viewerPrefix + "-rug.bmp", width, height);
    for (const Picture* picture :
         {&view, &viewOff, &viewNoLamp, &viewer, &viewerOff, &viewerNoLamp, &rugPicture})
        ASSERT_EQ(picture->width, width);

    // The lamp: the pixels that change when it leaves, in each renderer.
    const Mask viewLamp = differences(viewOff, viewNoLamp);
    const Mask viewerLamp = differences(viewerOff, viewerNoLamp);
    EXPECT_GT(countOf(viewLamp), kLeastLamp) << "the lamp is in the picture";
    EXPECT_EQ(outsideBand(viewLamp, viewerLamp, width, height), 0)
        << "lamp pixels the viewer leaves out";
    EXPECT_EQ(outsideBand(viewerLamp, viewLamp, width, height), 0)
        << "lamp pixels the viewer adds";

    // The pool: on the rug, a band in from its edges and the lamp's.
    const Mask rug = eroded(white(rugPicture), width, height);
    const Mask viewPool = poolOf(view, viewOff, rug);
    const Mask viewerPool = poolOf(viewer, viewerOff, rug);
    const int viewCount = countOf(viewPool), shared = bothOf(viewPool, viewerPool);
    EXPECT_GE(viewCount, kLeastPool) << "the pose has no pool on the rug";
    if (check == PoolCheck::Covers) {
        EXPECT_GE(shared, kPoolCoverage * viewCount)
            << "the viewer lights " << shared << " of the modeler's " << viewCount
            << " pool pixels on the rug (its own pool: " << countOf(viewerPool) << ")";
    } else {
        EXPECT_GE(countOf(viewerPool), kLeastPool) << "the viewer has no pool on the rug";
        EXPECT_GE(shared, kPoolCoverage * countOf(viewerPool))
            << shared << " of the viewer's " << countOf(viewerPool)
            << " pool pixels on the rug lie in the modeler's pool of " << viewCount;
    }
    std::printf("%s: lamp %d pixels; pool %d pixels in the view, %d in the viewer, %d shared "
                "(%.0f%%)\n",
                name.c_str(), countOf(viewLamp), viewCount, countOf(viewerPool), shared,
                viewCount ? 100.0 * shared / viewCount : 0.0);
}

} // namespace browser_pictures
