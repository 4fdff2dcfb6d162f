// The File menu through the real menus and dialogs: position files saved and
// opened again, the ray scene export and its refusal of a pose too large to
// draw, the bitmap snapshot, a path that cannot be written and a named pipe
// that nobody reads.
#include "e2e/modeler_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const int kElbowPitch = 6;
const int kLean = 10;

const char* const kSavePositionTitle = "Save .pos File";
const char* const kOpenPositionTitle = "Open .pos File";
const char* const kSaveRayTitle = "Save RAY File";
const char* const kSaveBitmapTitle = "Save BMP File";

// The default camera and the initial control values.
const char* const kStartPosition =
    "0.200000 3.141593 -20.000000 0.000000 0.000000 0.000000 0.000000\n"
    "0 0.000000\n1 0.000000\n2 0.000000\n3 1.000000\n4 0.000000\n5 0.000000\n6 0.000000\n"
    "7 0.000000\n8 45.000000\n9 0.000000\n10 0.000000\n11 0.000000\n12 0.000000\n13 0.000000\n"
    "14 5.000000\n15 5.000000\n16 5.000000\n";

std::string readText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t occurrences(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

bool waitForFile(const std::string& path) {
    for (int i = 0; i < 60 && !fs::exists(path); ++i)
        sleepSeconds(0.05);
    return fs::exists(path);
}

class FileScenario : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.start()) << session.failure(); }

    // Picks a File item and answers its dialog with a file name in the working directory.
    void answerDialog(FileItem item, const char* title, const std::string& name, int eraseCount = 0) {
        session.pickMenu(Menu::File, item);
        XWindowId dialog = session.waitForDialog(title);
        ASSERT_NE(dialog, 0u) << "no dialog \"" << title << "\"";
        ASSERT_TRUE(session.chooseFileName(dialog, name, eraseCount));
    }

    void expectCleanExit() {
        session.pickMenu(Menu::File, Exit);
        EXPECT_EQ(session.waitForExit(5.0), 0);
    }

    ModelerSession session;
};

TEST_F(FileScenario, PositionFileSavedAndOpenedAgainBringsTheValuesBack) {
    ASSERT_NO_FATAL_FAILURE(answerDialog(SavePositionFile, kSavePositionTitle, "start.pos"));
    ASSERT_TRUE(waitForFile(session.workPath("start.pos")));
    EXPECT_EQ(readText(session.workPath("start.pos")), kStartPosition);

    // Bend the elbow, lean the lamp and turn the camera.
    session.selectControl(kElbowPitch);
    session.selectControl(kLean, true);
    session.dragSlider(0, 0.0, 0.6);  // 0.6 of 0..135, 81 on the step of 1
    session.dragSlider(1, 0.0, 0.5);  // 0.5 of 0..90, 45
    session.dragInView(1, 150, 150, 210, 150);  // 60 pixels right: azimuth less 2/3
    ScreenImage moved = session.settledModelPicture();
    // The dialog is the one of the first save, still holding its name.
    ASSERT_NO_FATAL_FAILURE(answerDialog(SavePositionFile, kSavePositionTitle, "moved.pos", 9));
    ASSERT_TRUE(waitForFile(session.workPath("moved.pos")));
    std::vector<std::string> movedLines = lines(readText(session.workPath("moved.pos")));
    ASSERT_EQ(movedLines.size(), 18u);
    float elevation = 0, azimuth = 0;
    ASSERT_EQ(std::sscanf(movedLines[0].c_str(), "%f %f", &elevation, &azimuth), 2);
    EXPECT_FLOAT_EQ(elevation, 0.2f);
    EXPECT_NEAR(azimuth, 3.1415927f - 60.0f / 90.0f, 1e-5);
    EXPECT_EQ(movedLines[1 + kElbowPitch], "6 81.000000");
    EXPECT_EQ(movedLines[1 + kLean], "10 45.000000");

    ASSERT_NO_FATAL_FAILURE(answerDialog(OpenPositionFile, kOpenPositionTitle, "start.pos", 9));
    EXPECT_GT(session.modelPictureChangedFrom(moved).differingPixels(moved), 1000u);
    ASSERT_NO_FATAL_FAILURE(answerDialog(SavePositionFile, kSavePositionTitle, "again.pos", 9));
    ASSERT_TRUE(waitForFile(session.workPath("again.pos")));
    EXPECT_EQ(readText(session.workPath("again.pos")), kStartPosition);
    EXPECT_EQ(session.errorOutput(), "");
    expectCleanExit();
}

TEST_F(FileScenario, OpeningAMissingPositionFileReportsItAndChangesNothing) {
    ScreenImage before = session.settledModelPicture();
    ASSERT_NO_FATAL_FAILURE(answerDialog(OpenPositionFile, kOpenPositionTitle, "absent.pos"));
    EXPECT_TRUE(session.waitForErrorText("Error: couldn't read position file " +
                                         session.workPath("absent.pos") + "\n"))
        << session.errorOutput();
    // This program also tells the user in an alert.
    if (XWindowId alert = session.waitForAlert(0.5)) {
        EXPECT_TRUE(session.dismissAlert(alert));
    }
    EXPECT_EQ(session.settledModelPicture(), before);
    ASSERT_NO_FATAL_FAILURE(answerDialog(SavePositionFile, kSavePositionTitle, "after.pos", 10));
    ASSERT_TRUE(waitForFile(session.workPath("after.pos")));
    EXPECT_EQ(readText(session.workPath("after.pos")), kStartPosition);
    expectCleanExit();
}

TEST_F(FileScenario, RayExportHoldsTheRoomAndTheLamp) {
    ASSERT_NO_FATAL_FAILURE(answerDialog(SaveRaytracerFile, kSaveRayTitle, "scene.ray"));
    ASSERT_TRUE(waitForFile(session.workPath("scene.ray")));
    const std::string scene = readText(session.workPath("scene.ray"));
    EXPECT_EQ(scene.rfind("KVQ-raytracer 1.0\n\ncamera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n\n"
                          "directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n\n",
                          0),
              0u);
    // The rug and the three pictures, in the room's grey.
    const std::string roomDisc = "cone { height=0.100000; bottom_radius=15.000000; top_radius=15.000000;\n"
                                 "material={\n    diffuse=(0.200000,0.200000,0.200000);\n"
                                 "    ambient=(0.200000,0.200000,0.200000);\n}\n})\n";
    EXPECT_EQ(occurrences(scene, "cone { height=0.100000; bottom_radius=15.000000; top_radius=15.000000;"), 4u);
    EXPECT_EQ(occurrences(scene, roomDisc), 4u);
    // The lamp: thirteen cylinders, ten boxes, four joint plates and the bulb, all in steel grey.
    EXPECT_EQ(occurrences(scene, "cone {"), 4u + 13u);
    EXPECT_EQ(occurrences(scene, "box {"), 10u);
    EXPECT_EQ(occurrences(scene, "polymesh { points="), 4u);
    EXPECT_EQ(occurrences(scene, "sphere {"), 1u);
    EXPECT_EQ(occurrences(scene, "scale(0.400000,0.400000,0.400000,sphere {"), 1u);
    EXPECT_EQ(occurrences(scene, "diffuse=(0.470000,0.470000,0.470000);"), 28u);
    EXPECT_EQ(occurrences(scene, "transform("), 32u);
    EXPECT_EQ(session.errorOutput(), "Ray file format output is buggy (kelm)\n");
    expectCleanExit();
}

TEST_F(FileScenario, BitmapSnapshotIsThePictureOfTheView) {
    // The spot light is placed after the lamp is drawn, so it lights the room only from
    // the second frame on; the snapshot is one more frame of the same scene.
    session.pickMenu(Menu::View, Normal);
    ScreenImage onScreen = session.settledModelPicture();
    ASSERT_NO_FATAL_FAILURE(answerDialog(SaveBitmapFile, kSaveBitmapTitle, "shot.bmp"));
    const std::string path = session.workPath("shot.bmp");
    ASSERT_TRUE(waitForFile(path));
    EXPECT_EQ(commandOutput({IMAGEMAGICK_CONVERT, path, "-format", "%w %h", "info:"}), "340 296");

    // Decoded by ImageMagick, it shows what the window shows, the right way up.
    ScreenImage saved;
    saved.width = 340;
    saved.height = 296;
    const std::string raw = session.workPath("shot.rgb");
    ASSERT_EQ(runCommand({IMAGEMAGICK_CONVERT, path, "-depth", "8", "rgb:" + raw}), 0);
    std::string bytes = readText(raw);
    saved.rgb.assign(bytes.begin(), bytes.end());
    ASSERT_EQ(saved.rgb.size(), 340u * 296u * 3u);
    EXPECT_GT(saved.distinctColours(), 100u);
    EXPECT_EQ(saved.differingPixels(onScreen), 0u);
    expectCleanExit();
}

// A pose whose drawing would carry numbers beyond a float, opened from a
// position file: the ray scene save refuses it as modeler-render refuses the
// frame, naming the value, and an older file of that name stays as it was.
TEST_F(FileScenario, RayExportOfAPoseTooLargeToDrawIsRefusedAndKeepsTheOlderFile) {
    const struct {
        const char* line;     // the control's line in the position file
        const char* problem;  // as modeler-render says it
    } cases[] = {
        {"3 1e38", "Height 1e+38 is too large to draw"},
        {"0 2e35", "X Position 2e+35 is too large to draw"},
    };
    const std::string older = session.workPath("tall.ray");
    std::ofstream(older) << "earlier\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> position = lines(kStartPosition);
        const std::string control = std::string(c.line).substr(0, std::string(c.line).find(' '));
        for (std::string& line : position)
            if (line.compare(0, control.size() + 1, control + " ") == 0)
                line = c.line;
        std::ofstream out(session.workPath("tall.pos"));
        for (const std::string& line : position)
            out << line << "\n";
        out.close();
        // The one file dialog opens on the folder; picked again with another
        // pattern it holds the last folder chosen, without its closing '/'.
        const std::string folder = &c == cases ? "" : "/";
        ASSERT_NO_FATAL_FAILURE(answerDialog(OpenPositionFile, kOpenPositionTitle, folder + "tall.pos"));
        ASSERT_EQ(session.waitForAlert(0.3), 0u) << session.errorOutput();
        ASSERT_NO_FATAL_FAILURE(answerDialog(SaveRaytracerFile, kSaveRayTitle, "/tall.ray"));
        XWindowId alert = session.waitForAlert();
        ASSERT_NE(alert, 0u) << "no alert; stderr: " << session.errorOutput();
        EXPECT_NE(session.errorOutput().find("Error: couldn't save ray file " + older + "\n    " +
                                             c.problem + "\n"),
                  std::string::npos)
            << session.errorOutput();
        EXPECT_TRUE(session.dismissAlert(alert));
        EXPECT_EQ(readText(older), "earlier\n");
        for (const auto& entry : fs::directory_iterator(session.workPath(".")))
            EXPECT_NE(entry.path().filename().string().rfind(".save-", 0), 0u) << entry.path();
    }
    EXPECT_TRUE(session.bothWindowsOpen());
    expectCleanExit();
}

// Each save to a path under a regular file, which fails even for root.
TEST(FileFailures, SavingWhereNoFileCanBeMadeShowsAnAlertAndTheProgramGoesOn) {
    struct Case {
        FileItem item;
        const char* title;
        const char* name;
    };
    const Case cases[] = {{SavePositionFile, kSavePositionTitle, "nofile/x.pos"},
                          {SaveRaytracerFile, kSaveRayTitle, "nofile/x.ray"},
                          {SaveBitmapFile, kSaveBitmapTitle, "nofile/x.bmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ModelerSession session;
        ASSERT_TRUE(session.start()) << session.failure();
        session.pickMenu(Menu::File, c.item);
        XWindowId dialog = session.waitForDialog(c.title);
        ASSERT_NE(dialog, 0u);
        // Made only now, so the dialog's list cannot offer it while the name is typed.
        std::ofstream(session.workPath("nofile")) << "a plain file\n";
        ASSERT_TRUE(session.chooseFileName(dialog, c.name));
        XWindowId alert = session.waitForAlert();
        ASSERT_NE(alert, 0u) << "no alert; stderr: " << session.errorOutput() << "; nofile holds "
                             << fs::file_size(session.workPath("nofile")) << " bytes";
        EXPECT_TRUE(session.dismissAlert(alert));
        EXPECT_TRUE(session.running());
        EXPECT_TRUE(session.bothWindowsOpen());
        EXPECT_EQ(fs::file_size(session.workPath("nofile")), 13u);
        session.pickMenu(Menu::File, Exit);
        EXPECT_EQ(session.waitForExit(5.0), 0);
    }
}

// A named pipe picked in the dialog that no program reads: each save fails at
// once with an alert instead of freezing the windows, and the pipe stays a pipe.
TEST(FileFailures, SavingToAPipeThatNobodyReadsFailsAtOnceAndKeepsThePipe) {
    struct Case {
        FileItem item;
        const char* title;
        const char* failure;
    };
    const Case cases[] = {{SavePositionFile, kSavePositionTitle, "couldn't save position file"},
                          {SaveRaytracerFile, kSaveRayTitle, "couldn't open ray file"},
                          {SaveBitmapFile, kSaveBitmapTitle, "couldn't save bitmap file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ModelerSession session;
        ASSERT_TRUE(session.start()) << session.failure();
        // There before the dialog opens, so that its list shows the pipe too.
        const std::string pipe = session.workPath("pipe");
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
        session.pickMenu(Menu::File, c.item);
        XWindowId dialog = session.waitForDialog(c.title);
        ASSERT_NE(dialog, 0u);
        ASSERT_TRUE(session.chooseFileName(dialog, "pipe"));
        XWindowId alert = session.waitForAlert();
        ASSERT_NE(alert, 0u) << "no alert; stderr: " << session.errorOutput();
        EXPECT_NE(session.errorOutput().find(std::string("Error: ") + c.failure + " " + pipe +
                                             "\n    no program is reading from this pipe"),
                  std::string::npos)
            << session.errorOutput();
        EXPECT_TRUE(session.dismissAlert(alert));
        EXPECT_TRUE(session.running());
        EXPECT_TRUE(fs::is_fifo(pipe));
        session.pickMenu(Menu::File, Exit);
        EXPECT_EQ(session.waitForExit(5.0), 0);
    }
}

} // namespace
