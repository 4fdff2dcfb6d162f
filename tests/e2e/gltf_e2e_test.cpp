// modeler-render --gltf end to end, with no X display: a pose and an animation
// that the Khronos glTF Validator passes with no error and no warning and that
// Blender's importer opens with the camera, the lights and the animation, and
// whose spot light lights in Cycles, once imported as docs/gltf.md says, the
// pool the view has; the
// animation not much larger than a pose; and the exit statuses of names that
// meet (2, nothing written) and of saves that fail (1, nothing lost).
#include "support/light_pool.h"
#include "support/render_tool.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string sourceDir() {
    const char* source = std::getenv("MODELER_SOURCE_DIR");
    return source ? source : "";
}

class GltfTool : public testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(sourceDir().empty()) << "MODELER_SOURCE_DIR is not set"; }

    RenderRun render(const std::vector<std::string>& args) {
        return runRenderTool(args, (fs::path(sourceDir()) / "data").string());
    }

    TempDir dir;
};

// A tall lamp tipped over (sheared frames) as a pose, and the happy Poke over
// 61 frames of which 10..60 are written, as one animated file.
TEST_F(GltfTool, ValidatorAndBlenderOpenAPoseAndAnAnimation) {
    const std::string pose = dir.path("pose.glb"), poke = dir.path("poke.glb"),
                      pokePose = dir.path("poke-pose.glb");
    RenderRun run = render({"--gltf", pose, "--set", "3=1.4", "--set", "9=-25", "--set", "14=2"});
    ASSERT_EQ(run.status, 0) << run.errors;
    run = render({"--gltf", poke, "--frames", "61", "--range", "10:60", "--set", "12=1", "--set",
                  "13=1", "-q"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    run = render({"--gltf", pokePose, "--set", "12=1", "--set", "13=1"});
    ASSERT_EQ(run.status, 0) << run.errors;
    // The draw mode does not apply: the file carries the shapes.
    const std::string wireframe = dir.path("wireframe.glb");
    run = render({"--gltf", wireframe, "--set", "12=1", "--set", "13=1", "--mode", "wireframe"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(readBytes(wireframe), readBytes(pokePose));
    fs::remove(wireframe);
    // Standard output takes the same bytes, an animated file too.
    run = render({"--gltf", "-", "--set", "12=1", "--set", "13=1"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.output == readFile(pokePose));
    run = render({"--gltf", "-", "--frames", "61", "--range", "10:60", "--set", "12=1", "--set",
                  "13=1", "-q"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(run.output == readFile(poke));
    // A file per frame: the depressed lamp dimmed below 0 at frame 60.
    run = render({"--gltf", dir.path("dim-##.glb"), "--frames", "62", "--range", "60:61", "--set",
                  "12=3", "--set", "14=2", "-q"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string dim = dir.path("dim-61.glb");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"pose.glb", "poke.glb", "poke-pose.glb",
                                                  "dim-60.glb", "dim-61.glb"}));
    EXPECT_LE(fs::file_size(poke), 2 * fs::file_size(pokePose));

    const std::string script = sourceDir() + "/tests/e2e/";
    const std::string validator = std::string(MODELER_NPM_DIR) + "/node_modules";
    ASSERT_TRUE(fs::exists(validator + "/gltf-validator"))
        << "run tools/install-npm-tools.sh BUILD_DIR first";
    run = runProgram({"/usr/bin/env", "NODE_PATH=" + validator, NODE_EXECUTABLE,
                      script + "validate_gltf.js", pose, poke, dim},
                     dir.dir().string(), 120);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("pose.glb: 0 errors, 0 warnings"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("poke.glb: 0 errors, 0 warnings"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("dim-61.glb: 0 errors, 0 warnings"), std::string::npos) << run.output;

    TempDir home;  // Blender keeps its settings in the home folder
    run = runProgram({"/usr/bin/env", "HOME=" + home.dir().string(), BLENDER_EXECUTABLE, "-b",
                      "--factory-startup", "--python-exit-code", "3", "--python",
                      script + "blender_import_gltf.py", "--", pose, poke, "10", "60"},
                     dir.dir().string(), 240);
    EXPECT_EQ(run.status, 0) << run.output << run.errors;
    EXPECT_NE(run.output.find("imported " + pose), std::string::npos) << run.output;
}

// The one-line Blender command of docs/gltf.md, as written there: it reads
// poke.glb and saves poke.blend in the working folder. Empty when it is not found.
std::string documentedBlenderCommand() {
    std::ifstream page(sourceDir() + "/docs/gltf.md");
    for (std::string line; std::getline(page, line);) {
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line.compare(start, 25, "blender -b --python-expr ") == 0)
            return line.substr(start);
    }
    return "";
}

// The modeler's picture size, the importer's camera keeps its aspect ratio.
constexpr int kWidth = 340, kHeight = 296;
// The part of the view's pool that Cycles must light as well.
constexpr double kPoolCoverage = 0.7;

// The spot light sits inside the bulb's closed sphere, which in Cycles shades all
// of it unless the bulb casts no shadow: the documented import must see to it.
TEST_F(GltfTool, BlenderImportedAsDocumentedLightsThePoolTheViewHas) {
    const std::string command = documentedBlenderCommand();
    ASSERT_FALSE(command.empty()) << "docs/gltf.md has no blender -b --python-expr line";
    // The documented command's file: the start-up lamp, whose pool lies on the rug
    // (the poke's first frame points the light out of the picture).
    RenderRun run = render({"--gltf", dir.path("poke.glb"), "--bmp", dir.path("view.bmp")});
    ASSERT_EQ(run.status, 0) << run.errors;
    run = render({"--set", "14=0", "--set", "15=0", "--set", "16=0", "--bmp",
                  dir.path("view-spot-off.bmp")});
    ASSERT_EQ(run.status, 0) << run.errors;

    TempDir home;  // Blender keeps its settings in the home folder
    run = runProgram({"/usr/bin/env", "HOME=" + home.dir().string(),
                      "PATH=" + fs::path(BLENDER_EXECUTABLE).parent_path().string() + ":/usr/bin:/bin",
                      "/bin/sh", "-c", command},
                     dir.dir().string(), 240);
    ASSERT_EQ(run.status, 0) << command << "\n" << run.output << run.errors;
    ASSERT_TRUE(fs::exists(dir.path("poke.blend"))) << command << "\n" << run.output;
    run = runProgram({"/usr/bin/env", "HOME=" + home.dir().string(), BLENDER_EXECUTABLE, "-b",
                      "--factory-startup", "--python-exit-code", "3", "--python",
                      sourceDir() + "/tests/e2e/blender_render_pool.py", "--",
                      dir.path("poke.blend"), "0", dir.path("cycles"), std::to_string(kWidth),
                      std::to_string(kHeight)},
                     dir.dir().string(), 240);
    ASSERT_EQ(run.status, 0) << run.output << run.errors;

    const Picture view = loadPicture(dir.path("view.bmp"), kWidth, kHeight),
                  viewOff = loadPicture(dir.path("view-spot-off.bmp"), kWidth, kHeight),
                  cycles = loadPicture(dir.path("cycles-lit.bmp"), kWidth, kHeight),
                  cyclesOff = loadPicture(dir.path("cycles-spot-off.bmp"), kWidth, kHeight);
    for (const Picture* picture : {&view, &viewOff, &cycles, &cyclesOff})
        ASSERT_EQ(picture->width, kWidth);
    const Mask viewPool = poolOf(view, viewOff), cyclesPool = poolOf(cycles, cyclesOff);
    const int viewCount = countOf(viewPool), shared = bothOf(viewPool, cyclesPool);
    EXPECT_GE(viewCount, 1000) << "the view has no pool";
    EXPECT_GE(shared, kPoolCoverage * viewCount)
        << "Cycles lights " << shared << " of the view's " << viewCount << " pool pixels";
    std::printf("pool: %d pixels in the view, %d in Cycles, %d shared (%.0f%%)\n", viewCount,
                countOf(cyclesPool), shared, viewCount ? 100.0 * shared / viewCount : 0.0);
}

TEST_F(GltfTool, NamesThatMeetAreRefusedAndFailedSavesLoseNothing) {
    struct Refused {
        std::vector<std::string> args;
        std::string problem;
    };
    const Refused lines[] = {
        // Numbered names that meet at some frame, and an animated file's one name met by one.
        {{"--gltf", dir.path("f0#.x"), "--bmp", dir.path("f##.x"), "--frames", "20"},
         "at frame 0 and --gltf " + dir.path("f0#.x") + " at frame 0 name the same file"},
        {{"--gltf", dir.path("hop.glb"), "--ray", dir.path("./hop.glb")},
         "and --gltf " + dir.path("hop.glb") + " name the same file"},
        {{"--gltf", dir.path("f-07.x"), "--ray", dir.path("f-##.x"), "--frames", "20"},
         "at frame 7 and --gltf " + dir.path("f-07.x") + " name the same file"},
        {{"--gltf", dir.path("f-1#.x"), "--pov", dir.path("f-##.x"), "--frames", "30", "--range",
          "5:15"},
         "name the same file"},
    };
    for (const Refused& line : lines) {
        SCOPED_TRACE(testing::PrintToString(line.args));
        const RenderRun run = render(line.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(line.problem), std::string::npos) << run.errors;
        EXPECT_TRUE(dir.names().empty());
    }

    // A folder that is not there: status 1, no temporary anywhere.
    RenderRun run = render({"--gltf", dir.path("missing/pose.glb")});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot write " + dir.path("missing/pose.glb")), std::string::npos)
        << run.errors;
    EXPECT_TRUE(dir.names().empty());

    // A full disk (a cap on file sizes) keeps the earlier file as it was.
    writeFile(dir.path("pose.glb"), std::string("earlier"));
    {
        FileSizeLimit cap(100000);
        run = render({"--gltf", dir.path("pose.glb")});
    }
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_EQ(readFile(dir.path("pose.glb")), "earlier");
    EXPECT_EQ(dir.names(), std::set<std::string>{"pose.glb"});
}

} // namespace
