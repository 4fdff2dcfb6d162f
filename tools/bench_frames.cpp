// Frame benchmark: draws the full lamp scene (room, lamp, real textures) at each
// quality and at two view sizes, and prints milliseconds per frame with where
// the time goes: frame set-up, room, lamp, and the six texture uploads every
// frame makes; and what a saved picture adds to a frame, the read-back and the
// BMP file. Run it from the folder holding the six texture images, on an X
// display (tools/benchmark.sh starts a private Xvfb).
//   bench_frames [MIN_SECONDS]   - time spent per measurement, 1.5 by default
#include "controls/control_table.h"
#include "app/modeler_application.h"
#include "app/modeler_windows.h"
#include "draw/draw_settings.h"
#include "image/bmp.h"
#include "lamp/lamp_geometry.h"
#include "app/lamp_view.h"
#include "lamp/room.h"
#include "lamp/textures.h"
#include "view/frame_pixels.h"
#include "view/modeler_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWarmUpFrames = 10;
constexpr int kMinFrames = 40;

struct ViewSize {
    int width, height;
};

const ViewSize kSizes[] = {{340, 296}, {1920, 1080}};

struct QualityLevel {
    RenderQuality quality;
    const char* name;
};

const QualityLevel kQualities[] = {{RenderQuality::High, "High"},
                                   {RenderQuality::Medium, "Medium"},
                                   {RenderQuality::Low, "Low"},
                                   {RenderQuality::Poor, "Poor"}};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Runs step until both the frame count and the time are reached, after a warm-up;
// returns the mean milliseconds per step.
template <typename Step> double meanMilliseconds(double minSeconds, Step step) {
    for (int i = 0; i < kWarmUpFrames; ++i)
        step();
    int count = 0;
    Clock::time_point start = Clock::now();
    while (count < kMinFrames || millisecondsSince(start) < minSeconds * 1000) {
        step();
        ++count;
    }
    return millisecondsSince(start) / count;
}

// The time of each part of one frame, in the order the lamp's view draws them.
struct FrameParts {
    double setup = 0, room = 0, lamp = 0;
};

FrameParts timeFrameParts(ModelerView* view, double minSeconds) {
    FrameParts total;
    int count = 0;
    auto step = [&] {
        Clock::time_point start = Clock::now();
        view->ModelerView::draw();
        glFinish();
        total.setup += millisecondsSince(start);
        start = Clock::now();
        drawRoom();
        glFinish();
        total.room += millisecondsSince(start);
        start = Clock::now();
        drawLamp(computeLampPose(), readLampControls().data(), lampAnimationState());
        glFinish();
        total.lamp += millisecondsSince(start);
        ++count;
    };
    meanMilliseconds(minSeconds, step);
    // The warm-up frames are in the sums too; they are few and alike.
    return {total.setup / count, total.room / count, total.lamp / count};
}

// The six uploads a frame makes, alone: five for the room, one for the lamp.
void uploadAllTextures() {
    for (int id = 0; id < TextureCount; ++id) {
        useTexture(static_cast<TextureId>(id));
        endTexture();
    }
    glFinish();
}

// Reading the drawn frame back and writing it as a BMP file, as a saved picture does.
double pictureMilliseconds(ViewSize size, double minSeconds) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "bench_frames_picture.bmp").string();
    const double milliseconds = meanMilliseconds(minSeconds, [&] {
        std::vector<unsigned char> pixels = readFramePixels(size.width, size.height);
        std::string error;
        saveBmp24(path.c_str(), size.width, size.height, pixels.data(), error);
    });
    std::filesystem::remove(path);
    return milliseconds;
}

bool resizeView(ModelerWindows* windows, ViewSize size) {
    windows->modelWindow->resize(windows->modelWindow->x(), windows->modelWindow->y(), size.width,
                                 size.height);
    ModelerView* view = windows->view;
    Clock::time_point start = Clock::now();
    while (!(view->w() == size.width && view->h() == size.height && view->valid())) {
        if (millisecondsSince(start) > 5000)
            return false;
        view->redraw();
        Fl::wait(0.01);
    }
    return true;
}

bool allTexturesUsable() {
    for (int id = 0; id < TextureCount; ++id)
        if (!textureSlot(static_cast<TextureId>(id)).usable)
            return false;
    return true;
}

void printRow(ViewSize size, const char* quality, double frame, const FrameParts& parts,
              double uploads) {
    std::printf("%4d x %-4d  %-7s %9.2f %9.2f %9.2f %9.2f %10.2f %8.0f%%\n", size.width,
                size.height, quality, frame, parts.setup, parts.room, parts.lamp, uploads,
                100.0 * uploads / frame);
}

} // namespace

int main(int argc, char** argv) {
    const double minSeconds = argc > 1 ? std::atof(argv[1]) : 1.5;
    if (!(minSeconds > 0)) {
        std::fprintf(stderr, "usage: bench_frames [MIN_SECONDS]  (a positive number)\n");
        return 2;
    }

    loadTextures();
    if (!allTexturesUsable()) {
        std::fprintf(
            stderr,
            "bench_frames: run it from the folder holding the six texture images (data/).\n");
        return 1;
    }
    static ControlSpec controls[LampControlCount];
    fillControlTable(controls);
    ModelerApplication* app = ModelerApplication::Instance();
    app->Init(createLampView, controls, LampControlCount);
    Fl::visual(FL_DOUBLE);
    app->windows->Show();
    ModelerView* view = app->windows->view;

    view->make_current();
    std::printf("Renderer: %s (%s)\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    std::printf("Mean milliseconds per frame (glFinish after each part); uploads = the six texture "
                "uploads alone.\n");
    std::printf("%-11s  %-7s %9s %9s %9s %9s %10s %9s\n", "view", "quality", "frame", "set-up",
                "room", "lamp", "uploads", "share");

    int status = 0;
    std::string pictureCosts;
    for (ViewSize size : kSizes) {
        if (!resizeView(app->windows, size)) {
            std::fprintf(stderr, "bench_frames: the view did not reach %d x %d\n", size.width,
                         size.height);
            status = 1;
            continue;
        }
        view->make_current();
        for (const QualityLevel& level : kQualities) {
            DrawSettings::instance().setQuality(level.quality);
            const double frame = meanMilliseconds(minSeconds, [view] {
                view->draw();
                glFinish();
            });
            const FrameParts parts = timeFrameParts(view, minSeconds);
            const double uploads = meanMilliseconds(minSeconds, uploadAllTextures);
            printRow(size, level.name, frame, parts, uploads);
        }
        char cost[64];
        std::snprintf(cost, sizeof cost, "  %d x %d: %.2f ms", size.width, size.height,
                      pictureMilliseconds(size, minSeconds));
        pictureCosts += cost;
    }
    std::printf("A saved picture adds to its frame the read-back and the BMP file:%s\n",
                pictureCosts.c_str());
    ModelerApplication::Destroy();
    return status;
}
