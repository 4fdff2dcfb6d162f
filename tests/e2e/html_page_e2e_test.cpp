// modeler-render's web page end to end: opened from file:// in Debian's
// headless Chromium and Firefox ESR (tests/e2e/render_html_page.js; Firefox on a
// private Xvfb, which its WebGL needs) with every request refused, it becomes ready with no console error and shows what the modeler's
// BMP of the same command line shows (the lamp to a 1-pixel band, the spot
// light's pool on the rug), at the file's camera and after a left drag, where it
// equals the BMP of the camera values that drag gives in the modeler (azimuth
// -dx/90 and elevation +dy/90 radians). An animated page plays and opens paused
// at #frame=K as frame K's picture. The page holds the .glb of --gltf byte for
// byte, within the size it promises; into a pipe it is the file; without
// three.js the run ends before drawing, naming the package.
#include "support/base64_text.h"
#include "support/browser_pictures.h"
#include "support/render_tool.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace browser_pictures;

namespace {

constexpr int kWidth = 340, kHeight = 296;
constexpr double kPi = 3.14159265358979323846;
const std::string kThreeJs = "/usr/share/javascript/three";
const std::string kThreeFiles[] = {"build/three.min.js", "examples/js/loaders/GLTFLoader.js",
                                   "examples/js/controls/OrbitControls.js"};
const std::string kThreeLicence = "/usr/share/doc/libjs-three/copyright";
// The page's allowance besides the .glb's base64, three.js and the viewer's code.
constexpr size_t kPageAllowance = 20 * 1024;

// The hop, long enough for the frames whose arm poses need unique node names.
const std::vector<std::string> kHop = {"--frames", "61", "--sweep", "11=0:100"};
const int kHopFrames[] = {12, 30, 60};

std::string degrees(double radians) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", radians * 180 / kPi);
    return text;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// The .glb the page holds: its scene element's base64, decoded.
std::string embeddedGlb(const std::string& page) {
    const std::string start = "<script id=\"scene\" type=\"model/gltf-binary;base64\">";
    const size_t from = page.find(start);
    if (from == std::string::npos)
        return "";
    const size_t end = page.find("</script>", from);
    return decodeBase64(page.substr(from + start.size(), end - from - start.size()));
}

size_t sizeOf(const std::string& path) { return size_t(fs::file_size(path)); }

struct Browser {
    const char* name;
    const char* executable;
    bool needsDisplay;  // for WebGL
};

const Browser kBrowsers[] = {
    {"chromium", CHROMIUM_EXECUTABLE, false},
    {"firefox", FIREFOX_EXECUTABLE, true},
};

class HtmlPageInBrowser : public testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("MODELER_SOURCE_DIR");
        ASSERT_TRUE(source) << "MODELER_SOURCE_DIR is not set";
        sourceDir = source;
        ASSERT_TRUE(fs::exists(std::string(MODELER_NPM_DIR) + "/node_modules/puppeteer-core"))
            << "run tools/install-npm-tools.sh BUILD_DIR first";
        for (const Browser& browser : kBrowsers)
            ASSERT_TRUE(fs::exists(browser.executable)) << browser.name << " is not installed";
        ASSERT_TRUE(fs::exists(kThreeJs + "/" + kThreeFiles[0])) << "install libjs-three";
    }

    // modeler-render with args at the test's size, in the folder of the textures.
    void render(const std::vector<std::string>& args) {
        const std::vector<std::string> sized = joined({"--size", "340x296", "-q"}, args);
        const RenderRun run = runRenderTool(sized, sourceDir + "/data");
        ASSERT_EQ(run.status, 0) << testing::PrintToString(sized) << "\n" << run.errors;
    }

    // The modeler's three pictures of a command line: PREFIX-view.bmp, with the
    // spot light off and with the lamp gone too.
    void renderViews(const std::vector<std::string>& line, const std::string& bmp) {
        ASSERT_NO_FATAL_FAILURE(render(joined(line, {"--bmp", bmp + "-view.bmp"})));
        const std::vector<std::string> off = joined(line, kSpotOff);
        ASSERT_NO_FATAL_FAILURE(render(joined(off, {"--bmp", bmp + "-view-spot-off.bmp"})));
        ASSERT_NO_FATAL_FAILURE(
            render(joined(joined(off, kLampAway), {"--bmp", bmp + "-view-no-lamp.bmp"})));
    }

    // Runs the browser over the jobs (JSON objects, see render_html_page.js);
    // Firefox on a private Xvfb, as its WebGL needs an X display.
    void openPages(const Browser& browser, const std::vector<std::string>& jobs) {
        std::string list = "[";
        for (const std::string& job : jobs)
            list += (list.size() > 1 ? ",\n" : "\n") + job;
        writeFile(dir.path("jobs.json"), list + "\n]\n");
        const std::string driver = quoted(NODE_EXECUTABLE) + " " +
                                   quoted(sourceDir + "/tests/e2e/render_html_page.js") + " " +
                                   quoted(std::string(MODELER_NPM_DIR) + "/node_modules") + " " +
                                   quoted(browser.executable) + " 340x296 " +
                                   quoted(dir.path("jobs.json"));
        const std::string display =
            browser.needsDisplay ? ". " + quoted(sourceDir + "/tools/xvfb.sh") + " && start_private_xvfb && " : "";
        const RenderRun run =
            runProgram({"/bin/bash", "-c", display + driver}, dir.dir().string(), 280);
        ASSERT_EQ(run.status, 0) << browser.name << ": " << run.output << run.errors;
        std::printf("%s: %s", browser.name, run.output.c_str());
    }

    // The page within its allowance, with the .glb of --gltf in it byte for byte.
    void expectPageHoldsTheGlb(const std::string& page, const std::string& glb) {
        const std::string text = readFile(page), bytes = readFile(glb);
        ASSERT_FALSE(bytes.empty()) << glb;
        EXPECT_TRUE(embeddedGlb(text) == bytes) << page << " does not hold " << glb;
        size_t viewer = sizeOf(sourceDir + "/export/html/viewer.js") +
                        sizeOf(sourceDir + "/export/html/viewer.css");
        for (const std::string& file : kThreeFiles)
            viewer += sizeOf(kThreeJs + "/" + file);
        const size_t base64 = (bytes.size() + 2) / 3 * 4;
        EXPECT_LE(text.size(), base64 + viewer + kPageAllowance);
        std::printf("%s: %zu bytes: .glb %zu (base64 %zu), three.js and viewer %zu, the rest %zu\n",
                    fs::path(page).filename().c_str(), text.size(), bytes.size(), base64, viewer,
                    text.size() - base64 - viewer);
    }

    std::string job(const std::string& page, const std::string& more) const {
        return "{\"page\": \"" + dir.path(page) + "\"" + (more.empty() ? "" : ", " + more) + "}";
    }
    std::string field(const std::string& name, const std::string& file) const {
        return "\"" + name + "\": \"" + dir.path(file) + "\"";
    }

    std::string sourceDir;
    TempDir dir;
};

TEST_F(HtmlPageInBrowser, APoseShowsAsTheModelersPictureAndALeftDragOrbitsAsTheModelersMouse) {
    for (size_t p = 0; p < std::size(kPoses); ++p) {
        const std::string base = "pose" + std::to_string(p);
        const std::vector<std::string>& controls = kPoses[p].controls;
        ASSERT_NO_FATAL_FAILURE(render(joined(
            controls, {"--html", dir.path(base + ".html"), "--gltf", dir.path(base + ".glb")})));
        ASSERT_NO_FATAL_FAILURE(renderViews(controls, dir.path(base)));
        expectPageHoldsTheGlb(dir.path(base + ".html"), dir.path(base + ".glb"));
    }
    // A drag of (45, 18) pixels from the start-up camera (azimuth pi, elevation 0.2).
    const int dx = 45, dy = 18;
    const std::vector<std::string> dragged = {"--set", "azimuth=" + degrees(kPi - dx / 90.0),
                                              "--set", "elevation=" + degrees(0.2 + dy / 90.0)};
    ASSERT_NO_FATAL_FAILURE(renderViews(dragged, dir.path("drag")));

    for (const Browser& browser : kBrowsers) {
        SCOPED_TRACE(browser.name);
        const std::string in = std::string("-") + browser.name;
        std::vector<std::string> jobs;
        for (size_t p = 0; p < std::size(kPoses); ++p) {
            const std::string base = "pose" + std::to_string(p);
            jobs.push_back(job(base + ".html", field("prefix", base + in)));
        }
        jobs.push_back(job("pose0.html", field("prefix", "drag" + in) + ", \"drag\": [" +
                                             std::to_string(dx) + ", " + std::to_string(dy) + "]"));
        ASSERT_NO_FATAL_FAILURE(openPages(browser, jobs));
        for (size_t p = 0; p < std::size(kPoses); ++p) {
            SCOPED_TRACE(kPoses[p].name);
            const std::string base = dir.path("pose" + std::to_string(p));
            expectLampAndPoolAsTheModeler(base, base + in, kWidth, kHeight,
                                          browser.name + std::string(", ") + kPoses[p].name);
        }
        SCOPED_TRACE("after a left drag");
        expectLampAndPoolAsTheModeler(dir.path("drag"), dir.path("drag" + in), kWidth, kHeight,
                                      browser.name + std::string(", after a left drag"));
    }
}

TEST_F(HtmlPageInBrowser, AnAnimatedPagePlaysAndOpensPausedAtTheFrameItsAddressNames) {
    ASSERT_NO_FATAL_FAILURE(render(joined(kHop, {"--html", dir.path("hop.html"), "--gltf",
                                                 dir.path("hop.glb"), "--fps", "25"})));
    expectPageHoldsTheGlb(dir.path("hop.html"), dir.path("hop.glb"));
    ASSERT_NO_FATAL_FAILURE(
        render(joined(kHop, {"--html", dir.path("page-##.html"), "--range", "30:31"})));
    // A range of numbered pages: one page a frame, and no other.
    EXPECT_TRUE(fs::exists(dir.path("page-30.html")));
    EXPECT_FALSE(fs::exists(dir.path("page-29.html")) || fs::exists(dir.path("page-32.html")));
    for (int frame : kHopFrames) {
        const std::string at = std::to_string(frame);
        ASSERT_NO_FATAL_FAILURE(
            renderViews(joined(kHop, {"--range", at + ":" + at}), dir.path("frame-##")));
    }

    for (const Browser& browser : kBrowsers) {
        SCOPED_TRACE(browser.name);
        const std::string in = std::string("-") + browser.name;
        std::vector<std::string> jobs = {job("hop.html", "\"plays\": true"),
                                         job("page-31.html", "")};
        for (int frame : kHopFrames) {
            const std::string at = std::to_string(frame);
            std::string more = "\"hash\": \"#frame=" + at + "\", " + field("prefix", "page-" + at + in);
            // The documentation's picture of the page.
            if (frame == 12 && browser.executable == kBrowsers[0].executable) {
                const char* binary = std::getenv("MODELER_BINARY_DIR");
                ASSERT_TRUE(binary) << "MODELER_BINARY_DIR is not set";
                more += ", \"screenshot\": \"" + std::string(binary) + "/web-page.png\"";
            }
            jobs.push_back(job("hop.html", more));
        }
        ASSERT_NO_FATAL_FAILURE(openPages(browser, jobs));
        for (int frame : kHopFrames) {
            const std::string at = std::to_string(frame);
            SCOPED_TRACE("frame " + at);
            expectLampAndPoolAsTheModeler(dir.path("frame-" + at), dir.path("page-" + at + in),
                                          kWidth, kHeight,
                                          browser.name + std::string(", hop frame ") + at,
                                          PoolCheck::LiesWithin);
        }
    }
}

TEST_F(HtmlPageInBrowser, WithoutWebGlThePageSaysSoInItsText) {
    ASSERT_NO_FATAL_FAILURE(render({"--html", dir.path("pose.html")}));
    for (const Browser& browser : kBrowsers)
        ASSERT_NO_FATAL_FAILURE(openPages(browser, {job("pose.html", "\"noWebgl\": true")}));
}

TEST_F(HtmlPageInBrowser, APageIntoAPipeIsThePageOfTheFile) {
    const std::string tool = quoted(MODELER_RENDER_EXECUTABLE);
    for (const std::string& line : {std::string(), std::string(" --frames 5 --sweep 11=0:20")}) {
        SCOPED_TRACE(line);
        const RenderRun run = runProgram(
            {"/bin/bash", "-c",
             "set -o pipefail; cd " + quoted(sourceDir + "/data") + " && " + tool + line +
                 " -q --html " + quoted(dir.path("file.html")) + " && " + tool + line +
                 " -q --html - | cat >" + quoted(dir.path("piped.html"))},
            dir.dir().string());
        ASSERT_EQ(run.status, 0) << run.errors;
        const std::string file = readFile(dir.path("file.html"));
        EXPECT_GT(file.size(), 100000u);
        EXPECT_TRUE(readFile(dir.path("piped.html")) == file);
    }
}

// A three.js tree named by MODELER_THREE_JS_DIR, made of links to the package's
// files: whole it writes the page; missing a file, the run ends before any
// frame is drawn (the BMP beside it is not written), naming the file, the
// variable and the package to install.
TEST_F(HtmlPageInBrowser, WithoutThreeJsTheRunEndsBeforeDrawingNamingThePackage) {
    const struct {
        const char* name;
        const char* leftOut;  // null: the whole tree
    } cases[] = {
        {"the whole tree", nullptr},
        {"no library", "build/three.min.js"},
        {"no glTF loader", "examples/js/loaders/GLTFLoader.js"},
        {"no orbit controls", "examples/js/controls/OrbitControls.js"},
        {"no licence", "LICENSE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tree, out;
        std::vector<std::pair<std::string, std::string>> links = {{"LICENSE", kThreeLicence}};
        for (const std::string& file : kThreeFiles)
            links.push_back({file, kThreeJs + "/" + file});
        for (const auto& [name, target] : links) {
            if (c.leftOut && name == c.leftOut)
                continue;
            fs::create_directories(fs::path(tree.path(name)).parent_path());
            fs::create_symlink(target, tree.path(name));
        }
        const RenderRun run =
            runRenderTool({"--bmp", out.path("pose.bmp"), "--html", out.path("pose.html")},
                          sourceDir + "/data", 120, {"MODELER_THREE_JS_DIR=" + tree.dir().string()});
        if (!c.leftOut) {
            EXPECT_EQ(run.status, 0) << run.errors;
            EXPECT_EQ(out.names(), (std::set<std::string>{"pose.bmp", "pose.html"}));
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find("cannot write " + out.path("pose.html") +
                                  ": three.js is missing: cannot read " + tree.path(c.leftOut)),
                  std::string::npos)
            << run.errors;
        EXPECT_NE(run.errors.find("check the tree that MODELER_THREE_JS_DIR names, or unset it "
                                  "and install the Debian package libjs-three"),
                  std::string::npos)
            << run.errors;
        EXPECT_TRUE(out.names().empty()) << "nothing is drawn or written";
    }
}

} // namespace
