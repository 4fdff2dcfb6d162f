// The offscreen renderer against the interactive program in the same poses: the
// built modeler-render, run with no X display, writes the ray scene file that
// File > Save Raytracer File writes and the picture that File > Save Bitmap File
// writes, byte for byte, settled or with an action in progress.
#include "controls/control_table.h"
#include "app/file_actions.h"
#include "app/modeler_application.h"
#include "app/modeler_windows.h"
#include "controls/position_file.h"
#include "draw/draw_settings.h"
#include "lamp/lamp_pose.h"
#include "app/lamp_view.h"
#include "lamp/textures.h"
#include "view/bitmap_snapshot.h"
#include "view/modeler_view.h"

#include "support/gl_window.h"
#include "support/render_tool.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <FL/Fl_Window.H>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct CameraPose {
    float elevation, azimuth, dolly, twist, lookAt[3];
};

// Values that "%f" writes exactly, so the position file gives both programs the same pose.
const CameraPose kRaisedCamera = {0.5f, 2.25f, -24.0f, 0.0f, {0.5f, 1.0f, -0.25f}};

// One run of the comparison. The pose is given twice, through the program's own objects and
// through the tool's command line, so mode and quality must agree with what options say. Case
// four, for instance, holds FlatShaded and Poor here and "flat" and "poor" in its options.
struct PoseCase {
    const char* name;
    const CameraPose* camera;  // null: the start-up camera, and no position file
    std::vector<std::pair<int, double>> fileControls;  // written to the position file
    std::vector<std::pair<int, double>> setControls;   // given with --set
    DrawMode mode;
    RenderQuality quality;
    // Counted from zero: 20 means twenty draws come first and the twenty-first is saved. The value
    // 61 also tells the test that the tool writes one plain file instead of a numbered sequence.
    int frame;  // the view's (frame + 1)-th draw with these controls
    std::vector<std::string> options;
};

// The second case gives LightRed as 1.5 in the position file and 2.5 with --set, so it passes only
// if --set wins. The third renders frame 20 alone out of 21.
const PoseCase kCases[] = {
    {"settled start-up pose", nullptr, {}, {}, DrawMode::Normal, RenderQuality::High,
     61, {}},
    {"raised camera, wireframe, low quality, --set over the file", &kRaisedCamera,
     {{BasePitch, 30}, {ElbowPitch, 60}, {LampRotationControl, 20}, {LightRed, 1.5}},
     {{LightRed, 2.5}, {Lean, 12}}, DrawMode::Wireframe, RenderQuality::Low, 61,
     {"--mode", "wireframe", "--quality", "low"}},
    {"happy poke at frame 20", nullptr, {}, {{Mood, 1}, {Action, 1}}, DrawMode::Normal,
     RenderQuality::Medium, 20, {"--quality=medium", "--frames", "21", "--range", "20:20", "-q"}},
    {"depressed yell, flat shaded, settled and dimmed", &kRaisedCamera,
     {{Mood, 3}, {Action, 2}, {XPosition, -1.5}}, {}, DrawMode::FlatShaded,
     RenderQuality::Poor, 61, {"--mode", "flat", "--quality", "poor"}},
};

// The interactive program with the lamp scene, shown and drawn once.
class RenderToolAgainstView : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* source = std::getenv("MODELER_SOURCE_DIR");
        ASSERT_NE(source, nullptr) << "MODELER_SOURCE_DIR names the source tree with data/";
        dataDir = (fs::path(source) / "data").string();
        fs::current_path(dataDir);
        loadTextures();
        fillControlTable(table);
        ModelerApplication::Instance()->Init(createLampView, table, LampControlCount);
        ModelerApplication::Instance()->windows->Show();
        ModelerView* view = ModelerApplication::Instance()->windows->view;
        // FLTK turns valid() on only after a window has been drawn, so this waits for the first
        // draw as well as for the window to appear.
        ASSERT_TRUE(pumpUntil([view] { return view->shown() && view->valid(); }, 20.0));
    }
    static void TearDownTestSuite() {
        ModelerApplication::Destroy();
        // DrawSettings is a singleton apart from the application, so the last case's mode and
        // quality would otherwise carry over into whatever runs next in this process.
        DrawSettings::instance().setDrawMode(DrawMode::Normal);
        DrawSettings::instance().setQuality(RenderQuality::Medium);
    }

    // Sets the case's camera and controls in the program; returns all control values.
    static std::vector<double> poseProgram(const PoseCase& c) {
        ModelerApplication* app = ModelerApplication::Instance();
        OrbitCamera& camera = *app->windows->view->camera;
        // Start from a fresh camera, since a case with a null camera would otherwise inherit the
        // pose of the case before it.
        camera = OrbitCamera();
        if (c.camera) {
            camera.elevation = c.camera->elevation;
            camera.azimuth = c.camera->azimuth;
            camera.dolly = c.camera->dolly;
            camera.twist = c.camera->twist;
            for (int i = 0; i < 3; ++i)
                camera.lookAt[i] = c.camera->lookAt[i];
            // The fields are written directly, so the camera has to be told that its eye point no
            // longer matches them.
            camera.dirty = true;
        }
        // Put every control back to its table value first, or a LightRed set by one case would
        // leak into the next.
        for (int i = 0; i < LampControlCount; ++i)
            app->SetControlValue(i, table[i].value);
        for (const auto& [index, value] : c.fileControls)
            app->SetControlValue(index, value);
        // Read between the two groups of settings: the position file must hold LightRed 1.5 while
        // the program goes on to 2.5, as the tool does when --set follows the file.
        std::vector<double> values;
        for (int i = 0; i < LampControlCount; ++i)
            values.push_back(app->GetControlValue(i));
        for (const auto& [index, value] : c.setControls)
            app->SetControlValue(index, value);
        DrawSettings::instance().setDrawMode(c.mode);
        DrawSettings::instance().setQuality(c.quality);
        return values;
    }

    // Draws frames 0 to frame - 1 from a fresh action clock, then saves frame's
    // picture and exports the same frame again, as the tool does with both outputs.
    static void saveFromProgram(int frame, const std::string& bmp, const std::string& ray) {
        ModelerWindows* windows = ModelerApplication::Instance()->windows;
        lampAnimationState() = {};
        for (int i = 0; i < frame; ++i) {
            windows->view->make_current();
            windows->view->draw();
        }
        const LampAnimationState beforeFrame = lampAnimationState();
        std::string error;
        ASSERT_TRUE(saveViewSnapshot(*windows->modelWindow, *windows->view, bmp.c_str(), error))
            << error;
        lampAnimationState() = beforeFrame;
        bool opened = false;
        testing::internal::CaptureStderr();
        const bool exported = exportRayScene(*windows->view, ray.c_str(), opened, error);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(exported) << error;
    }

    static ControlSpec table[LampControlCount];
    static std::string dataDir;
};

ControlSpec RenderToolAgainstView::table[LampControlCount];
std::string RenderToolAgainstView::dataDir;

// Counts mismatches over the common length and adds the difference in length: sizes 10 and 7 with
// two mismatches give 5. The larger size comes first in the subtraction because size_t would wrap
// below zero.
size_t differingBytes(const Bytes& a, const Bytes& b) {
    size_t count = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        count += a[i] != b[i];
    return count;
}

TEST_F(RenderToolAgainstView, RayFileAndPictureEqualTheProgramsSaves) {
    const ModelerView& view = *ModelerApplication::Instance()->windows->view;
    ASSERT_EQ(view.w(), 340);
    ASSERT_EQ(view.h(), 296);
    for (const PoseCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::vector<double> fileValues = poseProgram(c);
        saveFromProgram(c.frame, dir.path("view.bmp"), dir.path("view.ray"));

        std::vector<std::string> args = c.options;
        if (c.camera) {
            std::string error;
            ASSERT_TRUE(writePositionFile(dir.path("pose.pos").c_str(),
                                          *ModelerApplication::Instance()->windows->view->camera,
                                          fileValues, error))
                << error;
            args.push_back(dir.path("pose.pos"));
        }
        for (const auto& [index, value] : c.setControls)
            args.insert(args.end(), {"--set", std::to_string(index) + "=" + std::to_string(value)});
        const bool sequence = c.frame != 61;
        args.insert(args.end(), {"--bmp", dir.path(sequence ? "tool-##.bmp" : "tool.bmp"), "--ray",
                                 dir.path(sequence ? "tool-##.ray" : "tool.ray")});
        const RenderRun run = runRenderTool(args, dataDir);
        ASSERT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.errors, "Ray file format output is buggy (kelm)\n");

        const std::string suffix = sequence ? "-" + std::to_string(c.frame) : "";
        const Bytes viewPicture = readBytes(dir.path("view.bmp"));
        const Bytes toolPicture = readBytes(dir.path("tool" + suffix + ".bmp"));
        ASSERT_EQ(viewPicture.size(), 54u + 340 * 296 * 3);
        EXPECT_TRUE(viewPicture == toolPicture)
            << differingBytes(viewPicture, toolPicture) << " bytes of the picture differ";
        const std::string viewScene = readFile(dir.path("view.ray"));
        EXPECT_GT(viewScene.size(), 1000u);
        EXPECT_EQ(viewScene, readFile(dir.path("tool" + suffix + ".ray")));
    }
}

} // namespace
