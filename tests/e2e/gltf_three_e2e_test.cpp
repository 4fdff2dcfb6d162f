// modeler-render's .glb opened in a web viewer, end to end with no X display:
// three.js's GLTFLoader in Debian's headless Chromium (tests/e2e/
// render_gltf_three.js) draws the file through its own camera, and the picture
// is set beside modeler-render's --bmp of the same pose and size. The lamp's
// pixels agree to a 1-pixel band, and the spot light's pool on the rug (its
// lights fade with the square of the distance, the view's do not) covers most
// of the pixels it covers in the modeler's picture.
#include "support/light_pool.h"
#include "support/render_tool.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 340, kHeight = 296;

// The part of the modeler's pool that three.js must light as well.
constexpr double kPoolCoverage = 0.7;
// A pose "has a pool on the rug" with at least this many pool pixels there.
constexpr int kLeastPool = 500;

const std::vector<std::string> kSpotOff = {"--set", "14=0", "--set", "15=0", "--set", "16=0"};
// Far above the room, out of the picture: the room alone, the lamp's pixels told
// apart from it (the fixed-function view casts no shadows).
const std::vector<std::string> kLampAway = {"--set", "1=100"};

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

Picture load(const std::string& path) { return loadPicture(path, kWidth, kHeight); }

// Where the two pictures differ at all.
Mask differences(const Picture& a, const Picture& b) {
    Mask mask(size_t(kWidth * kHeight), false);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = !std::equal(&a.rgb[3 * i], &a.rgb[3 * i + 3], &b.rgb[3 * i]);
    return mask;
}

// The white pixels of a mask picture.
Mask white(const Picture& picture) {
    Mask mask(size_t(kWidth * kHeight), false);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = picture.rgb[3 * i] > 127;
    return mask;
}

// The pixels of mask with all eight neighbours in it too (a 1-pixel band off).
Mask eroded(const Mask& mask) {
    Mask inner(mask.size(), false);
    for (int y = 1; y + 1 < kHeight; ++y)
        for (int x = 1; x + 1 < kWidth; ++x) {
            bool all = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    all = all && mask[size_t((y + dy) * kWidth + x + dx)];
            inner[size_t(y * kWidth + x)] = all;
        }
    return inner;
}

// The pixels of a that are more than one pixel from every pixel of b.
int outsideBand(const Mask& a, const Mask& b) {
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (!a[size_t(y * kWidth + x)])
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    near = near || (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight &&
                                    b[size_t(ny * kWidth + nx)]);
                }
            count += near ? 0 : 1;
        }
    return count;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class GltfInBrowser : public testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("MODELER_SOURCE_DIR");
        ASSERT_TRUE(source) << "MODELER_SOURCE_DIR is not set";
        sourceDir = source;
        ASSERT_TRUE(fs::exists(std::string(MODELER_NPM_DIR) + "/node_modules/three") &&
                    fs::exists(std::string(MODELER_NPM_DIR) + "/node_modules/puppeteer-core"))
            << "run tools/install-npm-tools.sh BUILD_DIR first";
        ASSERT_TRUE(fs::exists(CHROMIUM_EXECUTABLE)) << "Debian's chromium is not installed";
    }

    // modeler-render with the pose's controls and more, at the test's size.
    void render(const std::vector<std::string>& args) {
        const std::vector<std::string> sized = joined({"--size", "340x296"}, args);
        const RenderRun run = runRenderTool(sized, sourceDir + "/data");
        ASSERT_EQ(run.status, 0) << testing::PrintToString(sized) << "\n" << run.errors;
    }

    std::string sourceDir;
    TempDir dir;
};

TEST_F(GltfInBrowser, ThreeJsShowsTheLampAndTheSpotLightsPoolAsTheModelerDoes) {
    std::vector<std::string> browser = {NODE_EXECUTABLE,
                                        sourceDir + "/tests/e2e/render_gltf_three.js",
                                        std::string(MODELER_NPM_DIR) + "/node_modules",
                                        CHROMIUM_EXECUTABLE, "340x296"};
    for (size_t p = 0; p < std::size(kPoses); ++p) {
        const std::string base = dir.path("pose" + std::to_string(p));
        const std::vector<std::string>& controls = kPoses[p].controls;
        ASSERT_NO_FATAL_FAILURE(render(joined(controls, {"--bmp", base + "-view.bmp", "--gltf",
                                                         base + ".glb"})));
        const std::vector<std::string> off = joined(controls, kSpotOff);
        ASSERT_NO_FATAL_FAILURE(render(joined(off, {"--bmp", base + "-view-spot-off.bmp"})));
        ASSERT_NO_FATAL_FAILURE(
            render(joined(joined(off, kLampAway), {"--bmp", base + "-view-no-lamp.bmp"})));
        browser.push_back(base + ".glb");
        browser.push_back(base + "-three");
    }
    const RenderRun run = runProgram(browser, dir.dir().string(), 200);
    ASSERT_EQ(run.status, 0) << run.output << run.errors;

    for (size_t p = 0; p < std::size(kPoses); ++p) {
        SCOPED_TRACE(kPoses[p].name);
        const std::string base = dir.path("pose" + std::to_string(p));
        const Picture view = load(base + "-view.bmp"), viewOff = load(base + "-view-spot-off.bmp"),
                      viewNoLamp = load(base + "-view-no-lamp.bmp"),
                      three = load(base + "-three-lit.bmp"),
                      threeOff = load(base + "-three-spot-off.bmp"),
                      threeNoLamp = load(base + "-three-no-lamp.bmp"),
                      rugPicture = load(base + "-three-rug.bmp");
        for (const Picture* picture :
             {&view, &viewOff, &viewNoLamp, &three, &threeOff, &threeNoLamp, &rugPicture})
            ASSERT_EQ(picture->width, kWidth);

        // The lamp: the pixels that change when it leaves, in each renderer.
        const Mask viewLamp = differences(viewOff, viewNoLamp);
        const Mask threeLamp = differences(threeOff, threeNoLamp);
        EXPECT_GT(countOf(viewLamp), 1000) << "the lamp is in the picture";
        EXPECT_EQ(outsideBand(viewLamp, threeLamp), 0) << "lamp pixels three.js leaves out";
        EXPECT_EQ(outsideBand(threeLamp, viewLamp), 0) << "lamp pixels three.js adds";

        // The pool: on the rug, a band in from its edges and the lamp's.
        const Mask rug = eroded(white(rugPicture));
        const Mask viewPool = poolOf(view, viewOff, rug);
        const Mask threePool = poolOf(three, threeOff, rug);
        const int viewCount = countOf(viewPool), shared = bothOf(viewPool, threePool);
        EXPECT_GE(viewCount, kLeastPool) << "the pose has no pool on the rug";
        EXPECT_GE(shared, kPoolCoverage * viewCount)
            << "three.js lights " << shared << " of the modeler's " << viewCount
            << " pool pixels on the rug (its own pool: " << countOf(threePool) << ")";
        std::printf("%s: pool %d pixels in the view, %d in three.js, %d shared (%.0f%%)\n",
                    kPoses[p].name, viewCount, countOf(threePool), shared,
                    viewCount ? 100.0 * shared / viewCount : 0.0);
    }
}

} // namespace
