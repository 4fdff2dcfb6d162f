// modeler-render's .glb opened in a web viewer, end to end with no X display:
// three.js's GLTFLoader in Debian's headless Chromium (tests/e2e/
// render_gltf_three.js) draws the file through its own camera, and the picture
// is set beside modeler-render's --bmp of the same pose and size. The lamp's
// pixels agree to a 1-pixel band, and the spot light's pool on the rug (its
// lights fade with the square of the distance, the view's do not) covers most
// of the pixels it covers in the modeler's picture.
#include "support/browser_pictures.h"
#include "support/render_tool.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 340, kHeight = 296;

using namespace browser_pictures;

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
        expectLampAndPoolAsTheModeler(base, base + "-three", kWidth, kHeight,
                                                        kPoses[p].name);
    }
}

} // namespace
