// modeler-render --pov end to end, rendered by POV-Ray as Debian installs it:
// the scene renders with no warning from a folder whose name holds a space and
// quotes; the lamp alone (its room's object line removed) covers the pixels the
// modeler draws for the lamp, within a pixel, and shows a test image where the
// modeler shows it; textures from the data folder
// land beside the scene; wrong names exit 2 with nothing written, and files
// that cannot be written exit 1 with nothing lost.
#include "image/bmp.h"
#include "lamp/lamp_geometry.h"
#include "lamp/lamp_pose.h"
#include "lamp/textures.h"
#include "render/gl/offscreen_context.h"
#include "render/sequence/frame_schedule.h"
#include "support/render_tool.h"
#include "support/test_files.h"
#include "view/frame_pixels.h"
#include "view/frame_setup.h"
#include "view/orbit_camera.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kTextureFiles[] = {"wood.bmp",  "monster.bmp", "old_man.bmp",
                                     "nemo.bmp",  "front.bmp",   "steel.bmp"};

std::string dataDir() {
    const char* source = std::getenv("MODELER_SOURCE_DIR");
    return source ? (fs::path(source) / "data").string() : std::string();
}

// As a POV-Ray string: quotes and backslashes escaped.
std::string quoted(const std::string& text) {
    std::string result = "\"";
    for (char c : text)
        result += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return result + "\"";
}

struct PovRun {
    int status = -1;
    std::string log;  // standard output and error together
};

// povray in folder, reading and writing by names relative to it: its own
// command line cannot take a path that holds a quote.
PovRun runPovray(const fs::path& folder, const std::string& scene, const std::string& picture,
                 int width, int height) {
    TempDir logs;
    ProgramProcess process;
    PovRun run;
    const std::vector<std::string> argv = {POVRAY_EXECUTABLE, "+I" + scene, "+O" + picture, "+FB",
                                           "+W" + std::to_string(width),
                                           "+H" + std::to_string(height), "-A", "-D"};
    if (!process.start(argv, folder.string(), {"DISPLAY"}, logs.path("out"), logs.path("err")))
        return run;
    run.status = process.waitForExit(120).value_or(-1);
    run.log = readFile(logs.path("out")) + readFile(logs.path("err"));
    return run;
}

// POV-Ray's complaints: its option listing names the warning stream, not a warning.
bool hasWarning(const std::string& log) {
    return log.find("Warning:") != std::string::npos ||
           log.find("Possible") != std::string::npos || log.find("Error") != std::string::npos;
}

// Pixels that are not the pure red background.
struct Mask {
    int width = 0, height = 0;
    std::vector<bool> on;
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height && on[y * width + x];
    }
    int count() const {
        int n = 0;
        for (bool b : on)
            n += b;
        return n;
    }
};

Mask maskOf(const unsigned char* rgb, int width, int height) {
    Mask mask{width, height, std::vector<bool>(static_cast<size_t>(width) * height)};
    for (int i = 0; i < width * height; ++i)
        mask.on[i] = !(rgb[i * 3] == 255 && rgb[i * 3 + 1] == 0 && rgb[i * 3 + 2] == 0);
    return mask;
}

// Pixels of one mask with no pixel of the same state in the other within one pixel.
int pixelsFartherThanOne(const Mask& a, const Mask& b) {
    int far = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            bool matched = false;
            for (int dy = -1; dy <= 1 && !matched; ++dy)
                for (int dx = -1; dx <= 1 && !matched; ++dx) {
                    const int nx = std::min(std::max(x + dx, 0), a.width - 1);
                    const int ny = std::min(std::max(y + dy, 0), a.height - 1);
                    matched = b.at(nx, ny) == a.at(x, y);
                }
            far += !matched;
        }
    return far;
}

// The modeler's own picture of the lamp alone: its frame set-up and the lamp
// without the room, on a red background, with the start-up camera.
std::vector<unsigned char> modelerLampPixels(const LampControlValues& controls,
                                             const OrbitCamera& startCamera,
                                             const fs::path& textureFolder, int width, int height) {
    OffscreenContext context;
    std::string error;
    EXPECT_TRUE(context.openForSamples(width, height, 1, error)) << error;
    {
        WorkingDirectory in(textureFolder);
        loadTextures("");
    }
    OrbitCamera camera = startCamera;
    glClearColor(1, 0, 0, 1);
    setUpFrame(camera, width, height, true);
    LampAnimationState state;
    const LampPose pose = poseFromControls(controls.data(), state);
    drawLamp(pose, controls.data(), state);
    return readFramePixels(width, height);
}

Mask modelerLamp(const LampControlValues& controls, const fs::path& textureFolder, int width,
                 int height) {
    const std::vector<unsigned char> pixels =
        modelerLampPixels(controls, OrbitCamera(), textureFolder, width, height);
    return maskOf(pixels.data(), width, height);
}

std::vector<unsigned char> bmpPixels(const fs::path& path) {
    int32_t width = 0, height = 0;
    std::string problem;
    unsigned char* pixels = nullptr;
    loadBmp24(path.c_str(), width, height, pixels, problem);
    EXPECT_NE(pixels, nullptr) << path << ": " << problem;
    if (!pixels)
        return {};
    std::vector<unsigned char> copy(pixels, pixels + static_cast<size_t>(width) * height * 3);
    delete[] pixels;
    return copy;
}

Mask povPicture(const fs::path& path, int width, int height) {
    const std::vector<unsigned char> pixels = bmpPixels(path);
    if (pixels.size() != static_cast<size_t>(width) * height * 3)
        return {};
    return maskOf(pixels.data(), width, height);
}

// The channel that clearly leads a lit pixel (0 red, 1 green, 2 blue), or -1:
// shading changes brightness, not which pure colour of the test image shows.
int leadingChannel(const unsigned char* rgb) {
    const int top = std::max({rgb[0], rgb[1], rgb[2]});
    if (top < 50)
        return -1;
    for (int c = 0; c < 3; ++c)
        if (rgb[c] == top && rgb[(c + 1) % 3] * 3 < top * 2 && rgb[(c + 2) % 3] * 3 < top * 2)
            return c;
    return -1;
}

// The scene without its room: the lamp alone. Call it with ASSERT_NO_FATAL_FAILURE.
void removeRoomLine(std::string* scene) {
    const std::string roomLine = "object { Room }\n";
    ASSERT_NE(scene->find(roomLine), std::string::npos);
    ASSERT_EQ(scene->find(roomLine), scene->rfind(roomLine));
    scene->erase(scene->find(roomLine), roomLine.size());
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class PovScene : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dataDir().empty()) << "MODELER_SOURCE_DIR is not set"; }

    // A folder with the six textures, whose name a scene file must quote with care.
    fs::path texturedFolder() {
        const fs::path folder = dir.dir() / "Bob's \"lamp\" scenes";
        fs::create_directory(folder);
        for (const char* name : kTextureFiles)
            fs::copy_file(fs::path(dataDir()) / name, folder / name);
        return folder;
    }

    TempDir dir;
};

// POV-Ray's picture takes its size from povray's command line, whatever --size said.
struct Pose {
    const char* name;
    std::map<int, double> controls;
    std::vector<std::string> size;  // modeler-render's --size, if any
    int width, height;              // povray's and the modeler's picture
};

const Pose kPoses[] = {
    {"start-up pose, wide", {}, {"--size", "240x180"}, 240, 180},
    {"tall, reeling, turned and bent, a tall picture of a scene written for a wide one",
     {{3, 1.4}, {9, -25}, {5, 70}, {6, 110}, {8, 120}, {7, 40}},
     {},
     160,
     200},
};

TEST_F(PovScene, RendersWithoutWarningAndTheLampCoversTheModelersPixels) {
    const fs::path folder = texturedFolder();
    for (const Pose& pose : kPoses) {
        SCOPED_TRACE(pose.name);
        std::vector<std::string> args = {"--pov", "scene.pov", "--quality", "high"};
        args.insert(args.end(), pose.size.begin(), pose.size.end());
        LampControlValues controls = initialControlValues();
        for (const auto& [index, value] : pose.controls) {
            args.insert(args.end(), {"--set", std::to_string(index) + "=" + std::to_string(value)});
            controls[index] = value;
        }
        const RenderRun made = runRenderTool(args, folder.string());
        ASSERT_EQ(made.status, 0) << made.errors;

        // The textures are named where the tool read them, in the quoted folder.
        const std::string text = readFile((folder / "scene.pov").string());
        EXPECT_NE(text.find("bmp " + quoted((folder / "wood.bmp").string())), std::string::npos);

        const PovRun whole = runPovray(folder, "scene.pov", "whole.bmp", pose.width, pose.height);
        EXPECT_EQ(whole.status, 0);
        EXPECT_FALSE(hasWarning(whole.log)) << whole.log;
        EXPECT_GT(povPicture(folder / "whole.bmp", pose.width, pose.height).count(), pose.width * pose.height * 9 / 10)
            << "the room fills the picture";

        // The lamp alone: the room's line out, and a background that shows what is not lamp.
        std::string lampOnly = text;
        ASSERT_NO_FATAL_FAILURE(removeRoomLine(&lampOnly));
        const std::string black = "background { color rgb <0, 0, 0> }";
        ASSERT_NE(lampOnly.find(black), std::string::npos);
        lampOnly.replace(lampOnly.find(black), black.size(), "background { color rgb <1, 0, 0> }");
        writeFile((folder / "lamp.pov").string(), lampOnly);
        const PovRun lamp = runPovray(folder, "lamp.pov", "lamp.bmp", pose.width, pose.height);
        EXPECT_EQ(lamp.status, 0);
        EXPECT_FALSE(hasWarning(lamp.log)) << lamp.log;

        const Mask traced = povPicture(folder / "lamp.bmp", pose.width, pose.height);
        const Mask drawn = modelerLamp(controls, folder, pose.width, pose.height);
        ASSERT_EQ(traced.on.size(), drawn.on.size());
        EXPECT_GT(drawn.count(), pose.width * pose.height / 50) << "the lamp is in the picture";
        EXPECT_EQ(pixelsFartherThanOne(drawn, traced), 0);
        EXPECT_EQ(pixelsFartherThanOne(traced, drawn), 0);
    }
}

// The steel image as a test pattern: red along its bottom quarter, green on its
// left half above, blue on the right. Seen close up, each of the lamp's textured
// cylinders shows the pattern where the view shows it.
TEST_F(PovScene, ImagesLieOnTheLampAsTheViewLaysThem) {
    const fs::path folder = texturedFolder();
    constexpr int kSide = 512, kWidth = 200, kHeight = 150;
    std::vector<unsigned char> pattern(kSide * kSide * 3, 0);
    for (int t = 0; t < kSide; ++t)
        for (int s = 0; s < kSide; ++s)
            pattern[(t * kSide + s) * 3 + (t < kSide / 4 ? 0 : s < kSide / 2 ? 1 : 2)] = 255;
    std::string error;
    ASSERT_TRUE(saveBmp24((folder / "steel.bmp").c_str(), kSide, kSide, pattern.data(), error))
        << error;
    OrbitCamera camera;  // close to the base, neck and turntable
    camera.elevation = 0.25f;
    camera.azimuth = 2.8f;
    camera.dolly = -2.2f;
    camera.lookAt[1] = -0.6f;
    camera.dirty = true;
    writeFile((folder / "neck.pos").string(), "0.25 2.8 -2.2 0 0 -0.6 0\n");

    ASSERT_EQ(runRenderTool({"neck.pos", "--pov", "neck.pov"}, folder.string()).status, 0);
    std::string lampOnly = readFile((folder / "neck.pov").string());
    ASSERT_NO_FATAL_FAILURE(removeRoomLine(&lampOnly));
    writeFile((folder / "lamp.pov").string(), lampOnly);
    ASSERT_EQ(runPovray(folder, "lamp.pov", "lamp.bmp", kWidth, kHeight).status, 0);

    const std::vector<unsigned char> traced = bmpPixels(folder / "lamp.bmp");
    const std::vector<unsigned char> drawn =
        modelerLampPixels(initialControlValues(), camera, folder, kWidth, kHeight);
    ASSERT_EQ(traced.size(), drawn.size());
    int compared = 0, agreeing = 0;
    for (size_t i = 0; i < drawn.size(); i += 3) {
        const int a = leadingChannel(&drawn[i]), b = leadingChannel(&traced[i]);
        if (a < 0 || b < 0)
            continue;
        ++compared;
        agreeing += a == b;
    }
    // The rest: the bars, which the view gives one texel and the scene the mean,
    // and edges and shading; a quarter turn of the neck's image costs 4% more.
    EXPECT_GT(compared, kWidth * kHeight / 10);
    EXPECT_GT(agreeing, compared * 96 / 100) << agreeing << " of " << compared;
}

TEST_F(PovScene, TexturesFromTheDataFolderAreCopiedBesideTheSceneAndNothingElseIsReplaced) {
    // From an empty folder the textures come from the data folder, which POV-Ray may not read.
    const fs::path empty = dir.dir() / "empty", out = dir.dir() / "out";
    fs::create_directory(empty);
    fs::create_directory(out);
    const RenderRun made = runRenderTool({"--pov", (out / "a.pov").string()}, empty.string());
    ASSERT_EQ(made.status, 0) << made.errors;
    std::set<std::string> expected = {"a.pov"};
    for (const char* name : kTextureFiles) {
        expected.insert(name);
        EXPECT_EQ(readBytes((out / name).string()), readBytes((fs::path(dataDir()) / name).string()));
    }
    EXPECT_EQ(namesIn(out), expected);
    EXPECT_TRUE(fs::is_empty(empty));
    const PovRun traced = runPovray(out, "a.pov", "a.bmp", 80, 60);
    EXPECT_EQ(traced.status, 0);
    EXPECT_FALSE(hasWarning(traced.log)) << traced.log;

    // A second scene beside the first reuses the copies; another file of a
    // texture's name is never replaced, and the scene is then not written.
    EXPECT_EQ(runRenderTool({"--pov", (out / "b.pov").string()}, empty.string()).status, 0);
    writeFile((out / "wood.bmp").string(), "someone's own wood\n");
    writeFile((out / "a.pov").string(), "earlier\n");
    const RenderRun refused = runRenderTool({"--pov", (out / "a.pov").string()}, empty.string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.errors.find((out / "wood.bmp").string()), std::string::npos)
        << refused.errors;
    EXPECT_EQ(readFile((out / "wood.bmp").string()), "someone's own wood\n");
    EXPECT_EQ(readFile((out / "a.pov").string()), "earlier\n");
}

// What stands where a copy would go is never read as a texture unless it is a
// plain file: a folder or a pipe of that name stops the run at once, and the
// copies placed before it for the scene are removed again (steel.bmp is the
// last of the six).
TEST_F(PovScene, AFolderOrAPipeInACopysPlaceIsLeftAndTheRunStops) {
    const struct {
        const char* kind;
        const char* texture;
        void (*make)(const fs::path&);
        bool (*stays)(const fs::path&);
        const char* message;
    } cases[] = {
        {"folder", "wood.bmp", [](const fs::path& p) { fs::create_directory(p); },
         [](const fs::path& p) { return fs::is_directory(p); }, "is a directory"},
        {"named pipe", "wood.bmp", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); },
         [](const fs::path& p) { return fs::is_fifo(p); }, "is another file"},
        {"folder after five copies", "steel.bmp",
         [](const fs::path& p) { fs::create_directory(p); },
         [](const fs::path& p) { return fs::is_directory(p); }, "is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TempDir empty, out;
        const fs::path inTheWay = out.dir() / c.texture;
        c.make(inTheWay);
        const RenderRun run =
            runRenderTool({"--pov", out.path("a.pov")}, empty.dir().string(), 20);
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.errors.find(inTheWay.string() + " is there already and " + c.message),
                  std::string::npos)
            << run.errors;
        EXPECT_TRUE(c.stays(inTheWay));
        EXPECT_EQ(out.names(), std::set<std::string>{c.texture})
            << "a scene or a copy without its scene was left";
    }
}

// POV-Ray keeps a file name's backslashes as they stand and reads no byte
// beyond ASCII in one: scenes written in such folders render all the same.
TEST_F(PovScene, ScenesInFoldersOfAnyNameRenderFromThere) {
    const char* const folders[] = {"back\\slash", "a\\\"quote after a backslash", "ends\\",
                                   "$HOME and `tick`", "caf\xc3\xa9 \xe2\x9c\x93"};
    for (const char* name : folders) {
        SCOPED_TRACE(name);
        const fs::path folder = dir.dir() / name;
        ASSERT_TRUE(fs::create_directory(folder));
        const RenderRun made = runRenderTool({"--pov", "scene.pov"}, folder.string());
        ASSERT_EQ(made.status, 0) << made.errors;
        const PovRun traced = runPovray(folder, "scene.pov", "scene.bmp", 40, 30);
        EXPECT_EQ(traced.status, 0) << traced.log;
        EXPECT_FALSE(hasWarning(traced.log)) << traced.log;
    }
}

// Poses that POV-Ray is quick to warn about: a Height of 0 squashes the lamp
// flat (POV-Ray would "change" each flat matrix back to a solid one, so those
// shapes are left out), and a camera turned off the axes has vectors that ten
// digits leave not quite perpendicular.
TEST_F(PovScene, AwkwardPosesRenderWithoutWarning) {
    const struct {
        const char* name;
        const char* camera;  // a position file's first line
        std::vector<std::string> sets;
    } cases[] = {
        {"Height 0", "0.2 3.141593 -20 0 0 0 0", {"--set", "3=0"}},
        {"turned a little off the axes", "0.2 3.14 -20 0 0 0 0", {}},
        {"the gallery's close camera", "0.15 2.55 -19 0 0 2 0", {"--set", "12=1"}},
    };
    const fs::path folder = texturedFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile((folder / "pose.pos").string(), std::string(c.camera) + "\n");
        std::vector<std::string> args = {"pose.pos", "--pov", "pose.pov"};
        args.insert(args.end(), c.sets.begin(), c.sets.end());
        const RenderRun made = runRenderTool(args, folder.string());
        ASSERT_EQ(made.status, 0) << made.errors;
        const PovRun traced = runPovray(folder, "pose.pov", "pose.bmp", 40, 30);
        EXPECT_EQ(traced.status, 0);
        EXPECT_FALSE(hasWarning(traced.log)) << traced.log;
    }
}

// A scene to a device or a pipe has no folder of its own: its copies go to the
// working folder, as for standard output, never beside the device.
TEST_F(PovScene, ASceneToADeviceCopiesItsTexturesIntoTheWorkingFolder) {
    if (geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    const fs::path devices = dir.dir() / "devices", work = dir.dir() / "work";
    fs::create_directory(devices);
    fs::create_directory(work);
    ASSERT_EQ(mknod((devices / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    const RenderRun made = runRenderTool({"--pov", (devices / "null").string()}, work.string());
    ASSERT_EQ(made.status, 0) << made.errors;
    EXPECT_EQ(namesIn(devices), std::set<std::string>{"null"});
    for (const char* texture : kTextureFiles)
        EXPECT_TRUE(fs::exists(work / texture)) << texture;

    // A device that takes nothing: the failure names the system's reason.
    ASSERT_EQ(mknod((devices / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    const RenderRun full = runRenderTool({"--pov", (devices / "full").string()}, work.string());
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.errors.find("No space left on device"), std::string::npos) << full.errors;
}

TEST_F(PovScene, NamesThatMeetExitWithTwoAndWriteNothing) {
    const std::vector<std::vector<std::string>> lines = {
        {"--pov", dir.path("same"), "--bmp", dir.path("./same")},
        {"--pov", dir.path("f0#.x"), "--ray", dir.path("f##.x"), "--frames", "20"},
        {"--pov", dir.path("a1#.pov"), "--bmp", dir.path("a#.pov"), "--frames", "20"},
        {"--pov", dir.path("a.pov"), "--frames", "3"},
        // The textures' copies beside a scene are outputs of the run too.
        {"--pov", dir.path("wood.bmp")},
        {"--pov", dir.path("a.pov"), "--bmp", dir.path("steel.bmp")},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(testing::PrintToString(line));
        const RenderRun run = runRenderTool(line, dataDir());
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find("Try 'modeler-render --help'."), std::string::npos);
        EXPECT_TRUE(dir.names().empty());
    }
}

TEST_F(PovScene, FilesThatCannotBeWrittenExitWithOneAndLoseNothing) {
    writeFile(dir.path("keep.pov"), "earlier\n");
    const RenderRun missing = runRenderTool({"--pov", dir.path("no/such/folder/a.pov")}, dataDir());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.errors.find("cannot write"), std::string::npos) << missing.errors;

    // A folder for the scene's name: refused before any texture is copied into it.
    TempDir elsewhere;
    const RenderRun folder = runRenderTool({"--pov", elsewhere.dir().string() + "/"}, dataDir());
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.errors.find("Is a directory"), std::string::npos) << folder.errors;
    EXPECT_TRUE(elsewhere.names().empty());

    // A full disk: the textures cannot be copied, and the earlier scene stays.
    TempDir noTextures;  // the textures come from the data folder and must be copied
    RenderRun full;
    {
        FileSizeLimit limit(100000);
        full = runRenderTool({"--pov", dir.path("keep.pov")}, noTextures.dir().string());
    }
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.errors.find("--pov: cannot copy the texture "), std::string::npos) << full.errors;
    EXPECT_EQ(readFile(dir.path("keep.pov")), "earlier\n");
    EXPECT_EQ(dir.names(), std::set<std::string>{"keep.pov"});
}

} // namespace
