// Ray scene export under a real GL context: the preamble, the exact entry of
// each primitive, the file put in place only at the end, and the whole lamp
// scene exported through the view's own draw.
#include "controls/control_table.h"
#include "app/file_actions.h"
#include "app/modeler_application.h"
#include "app/modeler_windows.h"
#include "draw/draw_settings.h"
#include "draw/primitives.h"
#include "draw/ray_export.h"
#include "lamp/lamp_pose.h"
#include "app/lamp_view.h"
#include "lamp/textures.h"
#include "view/bitmap_snapshot.h"
#include "view/modeler_view.h"

#include "support/gl_window.h"

#include <gtest/gtest.h>
#include "support/test_files.h"

#include <GL/gl.h>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Text expected at the start of each exported file. The camera direction is the position negated,
// (0,0.8,5) against (0,-0.8,-5), so the view is aimed at the origin. parseEntries cuts off exactly
// this many characters.
const std::string kPreamble =
    "KVQ-raytracer 1.0\n"
    "\n"
    "camera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n"
    "\n"
    "directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n"
    "\n";
// Expected on stderr once for each beginRayExport call, whether or not the call succeeds.
const std::string kWarning = "Ray file format output is buggy (kelm)\n";

// The parenthesis opened by "transform(" stays open here and is closed by the last one in each
// primitive's ending. The third row has one more leading space than the others; the comparison is
// exact, so it must stay.
const std::string kIdentityRows = "transform(\n"
                                  "    (1.000000,0.000000,0.000000,0.000000),\n"
                                  "    (0.000000,1.000000,0.000000,0.000000),\n"
                                  "     (0.000000,0.000000,1.000000,0.000000),\n"
                                  "    (0.000000,0.000000,0.000000,1.000000),\n";

// Builds the four material lines with the same colour in both fields. The caller passes rgb
// already formatted with six decimals, because the text is compared character by character.
std::string material(const std::string& rgb) {
    return "material={\n    diffuse=(" + rgb + ");\n    ambient=(" + rgb + ");\n}\n";
}
const std::string kInitialGrey = "0.500000,0.500000,0.500000";

// The draw settings as the process starts with them.
void resetDrawSettings() {
    // The settings are one object for the whole process, so a colour or mode left by one test
    // would reach the next. The stream is not reset here; endRayExport deals with that.
    DrawSettings& settings = DrawSettings::instance();
    settings.setDrawMode(DrawMode::Normal);
    settings.setQuality(RenderQuality::Medium);
    const float ambient[4] = {0, 0, 0, 1}, diffuse[4] = {0.5f, 0.5f, 0.5f, 1};
    std::copy(ambient, ambient + 4, settings.ambientColour);
    std::copy(diffuse, diffuse + 4, settings.diffuseColour);
}

// Primitives drawn into a small GL window of their own.
class RayExportTest : public testing::Test {
protected:
    static void SetUpTestSuite() { window = new TestGlWindow(64, 64); }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    void SetUp() override { resetFrame(); }
    // Initial colours and draw mode, identity model-view matrix.
    static void resetFrame() {
        window->make_current();
        resetDrawSettings();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override {
        rayExport.end(error);
        resetDrawSettings();
    }

    static TestGlWindow* window;
    TempDir dir;
    RayExport rayExport;
    std::string error;
};

TestGlWindow* RayExportTest::window = nullptr;

TEST_F(RayExportTest, PreambleAloneAndTheWarningOnEveryCall) {
    const std::string path = dir.path("empty.ray");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(rayExport.begin(path.c_str(), {}, error));
    EXPECT_NE(DrawSettings::instance().rayStream, nullptr);
    EXPECT_TRUE(rayExport.end(error));
    EXPECT_EQ(DrawSettings::instance().rayStream, nullptr);
    EXPECT_FALSE(rayExport.begin(nullptr, {}, error));
    EXPECT_EQ(error, "no file name given");
    EXPECT_EQ(DrawSettings::instance().rayStream, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kWarning + kWarning);
    EXPECT_EQ(readFile(path), kPreamble);
}

TEST_F(RayExportTest, EachPrimitiveWritesItsExactEntry) {
    const std::string blue = "0.000000,0.000000,1.000000";
    const struct {
        const char* name;
        std::function<void()> draw;
        std::string entry;
    } cases[] = {
        {"sphere, identity, initial colour", [] { primSphere(0.4); },
         kIdentityRows + "scale(0.400000,0.400000,0.400000,sphere {\n" + material(kInitialGrey) +
             "}))\n"},
        {"box carries the diffuse colour as ambient too",
         [] {
             setAmbient(1, 0, 0);
             setDiffuse(0, 0, 1);
             primBox(1, 2, 3.5);
         },
         kIdentityRows + "scale(1.000000,2.000000,3.500000,translate(0.5,0.5,0.5,box {\n" +
             material(blue) + "})))\n"},
        {"cylinder", [] { primCylinder(0.5, 0.25, 0.125); },
         kIdentityRows + "cone { height=0.500000; bottom_radius=0.250000; top_radius=0.125000;\n" +
             material(kInitialGrey) + "})\n"},
        {"triangle", [] { primTriangle(1, 2, 3, 4, 5, 6, 7, 8, -9); },
         kIdentityRows +
             "polymesh { points=((1.000000,2.000000,3.000000),(4.000000,5.000000,6.000000),"
             "(7.000000,8.000000,-9.000000)); faces=((0,1,2));\n" +
             material(kInitialGrey) + "})\n"},
        {"matrix written row by row",
         [] {
             GLdouble m[16];
             for (int i = 0; i < 16; ++i)
                 m[i] = (i + 1) * 0.5;  // column-major: row k is m[k], m[4+k], m[8+k], m[12+k]
             glLoadMatrixd(m);
             primSphere(1);
         },
         "transform(\n"
         "    (0.500000,2.500000,4.500000,6.500000),\n"
         "    (1.000000,3.000000,5.000000,7.000000),\n"
         "     (1.500000,3.500000,5.500000,7.500000),\n"
         "    (2.000000,4.000000,6.000000,8.000000),\n"
         "scale(1.000000,1.000000,1.000000,sphere {\n" +
             material(kInitialGrey) + "}))\n"},
        {"wireframe changes nothing",
         [] {
             DrawSettings::instance().setDrawMode(DrawMode::Wireframe);
             primSphere(0.4);
         },
         kIdentityRows + "scale(0.400000,0.400000,0.400000,sphere {\n" + material(kInitialGrey) +
             "}))\n"},
        {"open cone has no entry", [] { primOpenCone(1.7, 1.2); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetFrame();
        const std::string path = dir.path("entry.ray");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(rayExport.begin(path.c_str(), {}, error));
        c.draw();
        EXPECT_TRUE(rayExport.end(error));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(readFile(path), kPreamble + c.entry);
    }
    const std::string sphere = cases[0].entry;
    EXPECT_EQ(std::count(sphere.begin(), sphere.end(), '\n'), 11);
}

// Pixels of the back buffer, to see whether anything was drawn.
std::vector<unsigned char> backBuffer(int w, int h) {
    // The cast comes first so that the product is computed in size_t instead of int. Three bytes
    // per pixel match GL_RGB; a 64 by 64 window needs 12288.
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 3);
    glReadBuffer(GL_BACK);
    // With the default alignment of 4, rows whose length is not a multiple of four are padded: 63
    // pixels take 189 bytes but would be stored 192 apart, past the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Zero makes GL use w as the row length, whatever was set before.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Relies on the buffer having been cleared to black, so that one non-zero byte is enough to prove
// drawing.
bool anyLit(const std::vector<unsigned char>& pixels) {
    for (unsigned char value : pixels)
        if (value != 0)
            return true;
    return false;
}

TEST_F(RayExportTest, ExportedPrimitivesDrawNothing) {
    const struct {
        const char* name;
        std::function<void()> draw;
    } shapes[] = {
        {"sphere", [] { primSphere(0.8); }},
        {"box", [] { primBox(0.8, 0.8, 0.8); }},
        {"cylinder", [] { primCylinder(0.5, 0.8, 0.8); }},
        {"triangle", [] { primTriangle(-1, -1, 0, 1, -1, 0, 0, 1, 0); }},
    };
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glViewport(0, 0, window->w(), window->h());
    const std::string path = dir.path("nothing.ray");
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        for (bool exporting : {true, false}) {
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
            glColor3f(1, 1, 1);
            testing::internal::CaptureStderr();
            if (exporting) {
                ASSERT_TRUE(rayExport.begin(path.c_str(), {}, error));
            }
            shape.draw();
            if (exporting)
                rayExport.end(error);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(anyLit(backBuffer(window->w(), window->h())), !exporting);
        }
    }
}

TEST_F(RayExportTest, FileThatCannotBeOpenedLeavesNoStream) {
    writeFile(dir.path("plain"), "x");
    for (const std::string& path : {dir.path("missing/scene.ray"), dir.path("plain/scene.ray")}) {
        SCOPED_TRACE(path);
        error.clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(rayExport.begin(path.c_str(), {}, error));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), kWarning);
        EXPECT_EQ(DrawSettings::instance().rayStream, nullptr);
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(dir.names(), std::set<std::string>{"plain"});
}

TEST_F(RayExportTest, FileIsPutInPlaceOnlyAtTheEnd) {
    const std::string sphereEntry =
        kIdentityRows + "scale(0.400000,0.400000,0.400000,sphere {\n" + material(kInitialGrey) + "}))\n";
    for (bool targetExists : {true, false}) {
        SCOPED_TRACE(targetExists ? "over an old file" : "new file");
        TempDir local;
        const std::string path = local.path("scene.ray");
        if (targetExists)
            writeFile(path, "old content\n");
        testing::internal::CaptureStderr();
        ASSERT_TRUE(rayExport.begin(path.c_str(), {}, error));
        primSphere(0.4);
        EXPECT_EQ(fs::exists(path), targetExists);
        if (targetExists) {
            EXPECT_EQ(readFile(path), "old content\n");
        }
        EXPECT_TRUE(rayExport.end(error));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(readFile(path), kPreamble + sphereEntry);
        EXPECT_EQ(local.names(), std::set<std::string>{"scene.ray"});
    }
}

TEST_F(RayExportTest, SecondBeginFinishesTheFirstExport) {
    const std::string first = dir.path("first.ray"), second = dir.path("second.ray");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(rayExport.begin(first.c_str(), {}, error));
    primSphere(0.4);
    ASSERT_TRUE(rayExport.begin(second.c_str(), {}, error));
    EXPECT_EQ(readFile(first), kPreamble + kIdentityRows + "scale(0.400000,0.400000,0.400000,sphere {\n" +
                                   material(kInitialGrey) + "}))\n");
    EXPECT_TRUE(rayExport.end(error));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readFile(second), kPreamble);
}

TEST(RayExportDeathTest, WritingWithoutAnOpenFileEndsTheProcess) {
    // The threadsafe style starts the test binary afresh for each death check instead of
    // continuing in a plain fork, which is unreliable once the process has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit happens only when no stream is set, so an export left open elsewhere would make the
    // checks below meaningless.
    ASSERT_EQ(DrawSettings::instance().rayStream, nullptr);
    // This is a regular expression, hence the escaped dots.
    const char* const kMessage = "No \\.ray file opened for writing, bailing out\\.";
    EXPECT_EXIT(writeRayTransform(), testing::ExitedWithCode(255), kMessage);
    EXPECT_EXIT(writeRayMaterial(), testing::ExitedWithCode(255), kMessage);
}

// One entry of a scene file: its object line, material lines and closing line.
struct RayEntry {
    // The strings are whole lines without their newline. The matrix rows are not kept, so tests
    // using this type say nothing about positions.
    std::string opening;
    std::string diffuse;
    std::string ambient;
    std::string closing;
};

// Splits what follows the preamble into entries of eleven lines each, checking
// the fixed lines of every entry on the way.
std::vector<RayEntry> parseEntries(const std::string& file) {
    std::vector<RayEntry> entries;
    // Errors are recorded with ADD_FAILURE because the fatal ASSERT macros cannot be used in a
    // function that returns a value. The caller gets an empty list and has to check its size.
    if (file.compare(0, kPreamble.size(), kPreamble) != 0) {
        ADD_FAILURE() << "the file does not start with the preamble";
        return entries;
    }
    std::istringstream in(file.substr(kPreamble.size()));
    std::vector<std::string> lines;
    // getline drops the newlines, and the one ending the file does not produce an extra empty
    // line, so the count below is exact.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // For example 33 lines make three entries, while 34 are rejected. A file with the preamble
    // alone gives zero lines and an empty list without a failure.
    if (lines.size() % 11 != 0) {
        ADD_FAILURE() << lines.size() << " lines do not make whole entries";
        return entries;
    }
    for (size_t at = 0; at < lines.size(); at += 11) {
        const std::string* l = &lines[at];
        EXPECT_EQ(l[0], "transform(") << "entry " << at / 11;
        EXPECT_EQ(l[3].compare(0, 6, "     ("), 0) << "entry " << at / 11;
        EXPECT_EQ(l[6], "material={") << "entry " << at / 11;
        EXPECT_EQ(l[9], "}") << "entry " << at / 11;
        entries.push_back({l[5], l[7], l[8], l[10]});
    }
    return entries;
}

std::string kindOf(const RayEntry& entry) {
    // The first word found in the object line wins. A box line also contains scale and translate,
    // but neither is in this list, so it is still recognised as a box.
    for (const char* kind : {"cone", "polymesh", "sphere", "box"})
        if (entry.opening.find(kind) != std::string::npos)
            return kind;
    // Returning the line itself makes an unexpected shape appear as its own key in the counts,
    // where the comparison fails and shows it.
    return "unknown: " + entry.opening;
}

// The real application with the lamp scene, its windows shown and drawn once.
class LampSceneExport : public testing::Test {
protected:
    // Destroy is called only if Init was reached; a setup that failed earlier leaves the flag
    // false.
    static void TearDownTestSuite() {
        if (started)
            ModelerApplication::Destroy();
        started = false;
    }

    void SetUp() override {
        // The application is set up once and shared by the suite, although each test gets a new
        // fixture object.
        if (!started) {
            const char* source = std::getenv("MODELER_SOURCE_DIR");
            // Must stop here on null, because building a path from a null pointer is undefined
            // behaviour.
            ASSERT_NE(source, nullptr) << "MODELER_SOURCE_DIR names the source tree with data/";
            // The working directory changes before the textures are loaded and is not restored, so
            // later relative paths start from data/.
            ASSERT_EQ(chdir((fs::path(source) / "data").c_str()), 0);
            loadTextures();
            fillControlTable(table);
            ModelerApplication::Instance()->Init(createLampView, table, LampControlCount);
            started = true;
            ModelerApplication::Instance()->windows->Show();
        }
        resetDrawSettings();
        // Fetched again for each test because the pointer belongs to the new fixture object. The
        // view is borrowed and not deleted here.
        view = ModelerApplication::Instance()->windows->view;
        ASSERT_TRUE(pumpUntil([this] { return view->shown() && view->valid(); }, 20.0))
            << "the lamp view was never drawn";
        pumpFor(0.1);
    }
    void TearDown() override { resetDrawSettings(); }

    // An action clock that a draw visibly advances: the current mood and action, frame 5.
    static LampAnimationState midAnimation() {
        ModelerApplication* app = ModelerApplication::Instance();
        LampAnimationState state;
        state.actionFrame = 5;
        // Mood and action are copied from the controls so that the state agrees with them when the
        // next draw comes.
        state.lastMood = static_cast<int32_t>(app->GetControlValue(Mood));
        state.lastAction = static_cast<int32_t>(app->GetControlValue(Action));
        return state;
    }

    std::string exportTo(const std::string& path) {
        bool opened = false;
        std::string error;
        testing::internal::CaptureStderr();
        bool written = exportRayScene(*view, path.c_str(), opened, error);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(opened) << error;
        EXPECT_TRUE(written) << error;
        return readFile(path);
    }

    // Static, so it outlives the single fixture object whose setup passes it to Init.
    static ControlSpec table[LampControlCount];
    static bool started;
    ModelerView* view = nullptr;
    TempDir dir;
};

ControlSpec LampSceneExport::table[LampControlCount];
bool LampSceneExport::started = false;

TEST_F(LampSceneExport, RoomConesThenTheLampInItsGrey) {
    std::vector<RayEntry> entries = parseEntries(exportTo(dir.path("scene.ray")));
    // Fatal on a mismatch, because the loops below index the first four entries directly.
    ASSERT_EQ(entries.size(), 32u) << "four room discs and 28 lamp shapes";

    const std::string roomGrey = "0.200000,0.200000,0.200000";
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "room entry " << i);
        EXPECT_EQ(entries[i].opening,
                  "cone { height=0.100000; bottom_radius=15.000000; top_radius=15.000000;");
        EXPECT_EQ(entries[i].diffuse, "    diffuse=(" + roomGrey + ");");
        EXPECT_EQ(entries[i].ambient, "    ambient=(" + roomGrey + ");");
        EXPECT_EQ(entries[i].closing, "})");
    }

    const std::string lampGrey = "0.470000,0.470000,0.470000";
    std::map<std::string, int> kinds;
    // The lamp follows the room, so its shapes start at index 4, and 28 of them remain.
    for (size_t i = 4; i < entries.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "lamp entry " << i << ": " << entries[i].opening);
        ++kinds[kindOf(entries[i])];
        EXPECT_EQ(entries[i].diffuse, "    diffuse=(" + lampGrey + ");");
        EXPECT_EQ(entries[i].ambient, "    ambient=(" + lampGrey + ");");
        if (kindOf(entries[i]) == "sphere") {
            EXPECT_EQ(entries[i].opening, "scale(0.400000,0.400000,0.400000,sphere {");
        }
    }
    // The counts add up to 28. Comparing whole maps also rejects any kind that is not listed.
    const std::map<std::string, int> expected = {{"box", 10}, {"cone", 13}, {"polymesh", 4}, {"sphere", 1}};
    EXPECT_EQ(kinds, expected);
}

TEST_F(LampSceneExport, DrawModeDoesNotChangeTheFile) {
    // A copy, because each export draws a frame and so advances the live state.
    const LampAnimationState start = lampAnimationState();
    std::map<DrawMode, std::string> files;
    for (DrawMode mode : {DrawMode::Normal, DrawMode::Wireframe, DrawMode::FlatShaded}) {
        lampAnimationState() = start;  // the same pose for every export
        DrawSettings::instance().setDrawMode(mode);
        files[mode] = exportTo(dir.path("mode" + std::to_string(static_cast<int>(mode)) + ".ray"));
    }
    // Guards against a false pass in which all three files are equal only because no entry was
    // written.
    EXPECT_GT(files[DrawMode::Normal].size(), kPreamble.size());
    EXPECT_EQ(files[DrawMode::Wireframe], files[DrawMode::Normal]);
    EXPECT_EQ(files[DrawMode::FlatShaded], files[DrawMode::Normal]);
}

TEST_F(LampSceneExport, ExportIsOneFrameOfTheAnimation) {
    lampAnimationState() = midAnimation();
    exportTo(dir.path("frame.ray"));
    // Going from 5 to 6 proves that the export drew the scene exactly once.
    EXPECT_EQ(lampAnimationState().actionFrame, 6);
}

TEST_F(LampSceneExport, FileThatCannotBeOpenedDrawsNothing) {
    lampAnimationState() = midAnimation();
    const std::string path = dir.path("missing/scene.ray");
    bool opened = true;
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(exportRayScene(*view, path.c_str(), opened, error));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), kWarning);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(lampAnimationState().actionFrame, 5) << "no frame may be drawn";
    EXPECT_EQ(DrawSettings::instance().rayStream, nullptr);
    EXPECT_TRUE(dir.names().empty());
}

// A user may pick a named pipe in a dialog: with nobody reading it the File
// menu's saves fail at once instead of freezing the windows, and leave it a pipe.
TEST_F(LampSceneExport, TheFileMenusSavesFailAtOnceOnAPipeThatNobodyReads) {
    ModelerWindows& windows = *ModelerApplication::Instance()->windows;
    const std::string pipe = dir.path("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string noReader = "no program is reading from this pipe";
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_FALSE(savePositionTo(windows, pipe.c_str(), error));
    EXPECT_EQ(error, noReader);
    error.clear();
    EXPECT_FALSE(saveViewSnapshot(*windows.modelWindow, *windows.view, pipe.c_str(), error));
    EXPECT_EQ(error, noReader);
    error.clear();
    bool opened = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(exportRayScene(*view, pipe.c_str(), opened, error));
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, noReader);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

    // With a reader the position goes through the pipe, which stays a pipe.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_TRUE(savePositionTo(windows, pipe.c_str(), error)) << error;
    char buffer[4096];
    const ssize_t got = read(reader, buffer, sizeof buffer);
    close(reader);
    ASSERT_GT(got, 0);
    EXPECT_NE(std::string(buffer, static_cast<size_t>(got)).find("\n0 "), std::string::npos)
        << "no control line arrived";
    struct stat info {};
    ASSERT_EQ(lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(dir.names(), std::set<std::string>{"pipe"});
}

} // namespace
