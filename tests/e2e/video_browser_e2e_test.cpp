// modeler-render's videos opened in a web browser, end to end with no X display:
// Debian's headless Chromium loads each into a <video> element (tests/e2e/
// video_length_chromium.js) and gives its length before playing it. A video
// written into a pipe, which the writer cannot go back over, must state the
// same length as one written into a file: the frames over the rate.
#include "support/render_tool.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Single quotes for /bin/sh.
std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

// Runs modeler-render with args and its video on standard output, a pipe that
// this process reads into path. False, with why, when the run fails.
testing::AssertionResult renderIntoPipe(const std::vector<std::string>& args,
                                        const std::string& workDir, const std::string& path) {
    std::string command = "cd " + quoted(workDir) + " && exec env -u DISPLAY -u WAYLAND_DISPLAY " +
                          quoted(MODELER_RENDER_EXECUTABLE);
    for (const std::string& arg : args)
        command += " " + quoted(arg);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return testing::AssertionFailure() << "cannot start " << command;
    std::string bytes;
    char block[1 << 16];
    for (size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;)
        bytes.append(block, got);
    const int status = pclose(pipe);
    if (status != 0)
        return testing::AssertionFailure() << command << " ended with " << status;
    writeFile(path, bytes);
    return testing::AssertionSuccess();
}

TEST(VideoInBrowser, APipedVideoStatesItsLengthAsAFileDoes) {
    const char* source = std::getenv("MODELER_SOURCE_DIR");
    ASSERT_TRUE(source) << "MODELER_SOURCE_DIR is not set";
    const std::string modules = std::string(MODELER_NPM_DIR) + "/node_modules";
    ASSERT_TRUE(fs::exists(modules + "/puppeteer-core"))
        << "run tools/install-npm-tools.sh BUILD_DIR first";
    ASSERT_TRUE(fs::exists(CHROMIUM_EXECUTABLE)) << "Debian's chromium is not installed";
    const std::string data = std::string(source) + "/data";
    TempDir dir;

    const struct {
        int frames;
        double fps;
    } lengths[] = {{60, 40}, {60, 30}, {60, 25}, {7, 29.97}};
    struct Video {
        std::string path;
        double seconds;  // frames over the rate
    };
    std::vector<Video> videos;
    for (const char* format : {"webm", "mp4"})
        for (const auto& length : lengths)
            for (bool piped : {false, true}) {
                std::ostringstream name;
                name << (piped ? "piped-" : "file-") << length.frames << "-" << length.fps << "."
                     << format;
                const Video video = {dir.path(name.str()), length.frames / length.fps};
                SCOPED_TRACE(video.path);
                std::ostringstream fps;
                fps << length.fps;
                const std::vector<std::string> args = {
                    "-q", "--size", "96x72", "--frames", std::to_string(length.frames),
                    "--sweep", "11=0:100", "--fps", fps.str(), "--video-format", format,
                    "--video", piped ? "-" : video.path};
                if (piped) {
                    ASSERT_TRUE(renderIntoPipe(args, data, video.path));
                } else {
                    const RenderRun run = runRenderTool(args, data);
                    ASSERT_EQ(run.status, 0) << run.errors;
                }
                videos.push_back(video);
            }

    std::vector<std::string> browser = {NODE_EXECUTABLE,
                                        std::string(source) + "/tests/e2e/video_length_chromium.js",
                                        modules, CHROMIUM_EXECUTABLE};
    for (const Video& video : videos)
        browser.push_back(video.path);
    const RenderRun run = runProgram(browser, dir.dir().string(), 150);
    ASSERT_EQ(run.status, 0) << run.output << run.errors;

    std::map<std::string, std::string> shown;  // the browser's length of each video, as text
    std::istringstream lines(run.output);
    for (std::string path, seconds; lines >> path >> seconds;)
        shown[path] = seconds;
    for (const Video& video : videos) {
        SCOPED_TRACE(video.path);
        ASSERT_EQ(shown.count(video.path), 1u) << run.output;
        char* end = nullptr;
        const double seconds = std::strtod(shown[video.path].c_str(), &end);
        // Matroska's lengths are whole milliseconds.
        EXPECT_TRUE(*end == '\0' && std::isfinite(seconds) &&
                    std::fabs(seconds - video.seconds) <= 1e-3)
            << "Chromium gives " << shown[video.path] << " s, not " << video.seconds;
    }
}

}  // namespace
