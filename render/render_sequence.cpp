// The frame loop: priming draws that bring the OpenGL state and the action clock
// to where the view stands before the first frame written, then frame by frame
// the picture draw and the export draw.
#include "render/render_sequence.h"

#include "app/position_file.h"
#include "common/size_text.h"
#include "draw/draw_settings.h"
#include "draw/ray_export.h"
#include "image/bmp.h"
#include "lamp/lamp_pose.h"
#include "lamp/textures.h"
#include "render/frame_capture.h"
#include "render/frame_renderer.h"
#include "render/gl_errors.h"
#include "render/gltf_output.h"
#include "render/offscreen_context.h"
#include "render/pov_file.h"
#include "render/progress.h"
#include "view/frame_pixels.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <vector>

namespace {

void report(const std::string& message) {
    std::fprintf(stderr, "modeler-render: %s\n", message.c_str());
}

// The start-up camera and controls, then the position file read as Open Position
// File reads it, then the --set values as later pairs of that file.
bool loadPose(const RenderOptions& options, OrbitCamera& camera, LampControlValues& base,
              std::string* error) {
    base = initialControlValues();
    const std::string& path = options.positionFile;
    if (!path.empty()) {
        std::error_code ignored;
        if (std::filesystem::is_directory(path, ignored)) {
            *error = "the position file " + path + " is a folder";
            return false;
        }
        std::string reason;
        const PositionReadResult result = readPositionFile(
            path.c_str(), camera, LampControlCount,
            [&base](int index, double value) { base[index] = value; }, &reason);
        if (result == PositionReadResult::CannotOpen) {
            *error = "cannot read the position file " + path + ": " + reason;
            return false;
        }
        if (result == PositionReadResult::BadCamera) {
            *error = "the position file " + path + " is refused: " + reason;
            return false;
        }
    }
    for (const ControlSetting& setting : options.settings)
        base[setting.index] = setting.value;
    return true;
}

// Brings what a frame inherits (see the frame loop) to where the view stands
// before frame first.
void primeBefore(FrameRenderer& renderer, const RenderOptions& options,
                 const LampControlValues& base) {
    auto controlsOf = [&](int frame) {
        return controlsAtFrame(base, options.sweeps, options.frameCount, frame);
    };
    const int first = options.firstFrame;
    DrawSettings& settings = DrawSettings::instance();
    if (options.mode != DrawMode::Normal) {
        // The view starts in Normal mode; Flat and Wireframe keep the material it set last.
        settings.setDrawMode(DrawMode::Normal);
        renderer.drawKeepingClock(controlsOf(first));
        settings.setDrawMode(options.mode);
    }
    if (first == 0) {
        renderer.drawKeepingClock(controlsOf(0));
        return;
    }
    // The frames before are pose steps only, but for the last, which lights the first.
    for (int frame = 0; frame + 1 < first; ++frame)
        poseFromControls(controlsOf(frame).data(), lampAnimationState());
    renderer.draw(controlsOf(first - 1));
}

// The pixels of frame, just drawn; false when memory for them, or for the frame, ran out.
bool readPicture(int width, int height, int frame, std::vector<unsigned char>& pixels,
                 std::string* error) {
    try {
        pixels = readFramePixels(width, height);
    } catch (const std::bad_alloc&) {
        *error = "not enough memory for a " + sizeText(width, height) + " picture";
        return false;
    }
    if (takeGlErrors(frame)) {
        *error = "OpenGL ran out of memory drawing a " + sizeText(width, height) + " picture";
        return false;
    }
    return true;
}

// Reads back frame, just drawn, and saves it at path.
bool writePicture(const FrameRenderer& renderer, int frame, const std::string& path,
                  std::string* error) {
    std::vector<unsigned char> pixels;
    if (!readPicture(renderer.width(), renderer.height(), frame, pixels, error))
        return false;
    std::string reason;
    if (!saveBmp24(path.c_str(), renderer.width(), renderer.height(), pixels.data(), &reason)) {
        *error = "cannot write " + path + ": " + reason;
        return false;
    }
    return true;
}

bool writeRayScene(FrameRenderer& renderer, const std::string& path, bool drawFollows,
                   const LampControlValues& controls, std::string* error) {
    if (!openRayExport(path.c_str())) {
        *error = "cannot write " + path + ": " + rayExportError();
        return false;
    }
    if (drawFollows)
        renderer.drawKeepingClock(controls);
    else
        renderer.draw(controls);
    if (!endRayExport()) {
        *error = "cannot write " + path + ": " + rayExportError();
        return false;
    }
    return true;
}

// One frame's files: the picture's draw and read-back, the export's draw, then
// the captured draw the scene files are written from.
bool writeFrame(FrameRenderer& renderer, const RenderOptions& options, int frame,
                const LampControlValues& controls, GltfOutput& gltf, std::string* error) {
    const bool ray = !options.rayPath.empty();
    // The scene files are written from one capture of the frame, drawn last.
    const bool scene = gltf.active() || !options.povPath.empty();
    if (!options.bmpPath.empty()) {
        // A later draw of this frame follows, so the picture's draw leaves the clock alone.
        if (ray || scene)
            renderer.drawKeepingClock(controls);
        else
            renderer.draw(controls);
        if (!writePicture(renderer, frame, outputFileName(options, options.bmpPath, frame), error))
            return false;
    }
    if (ray && !writeRayScene(renderer, outputFileName(options, options.rayPath, frame), scene,
                              controls, error))
        return false;
    if (scene) {
        const SceneCapture capture = captureFrame(renderer, controls, ActionClock::Advance);
        if (!options.povPath.empty() &&
            !writePovFile(outputFileName(options, options.povPath, frame), capture, error))
            return false;
        if (!gltf.addFrame(frame, capture, error))
            return false;
    }
    // The export's pixels are never read, so running out of memory there spoils no file.
    takeGlErrors(frame);
    return true;
}

} // namespace

int renderSequence(const RenderOptions& options) {
    OrbitCamera camera;
    LampControlValues base{};
    std::string error;
    if (!loadPose(options, camera, base, &error)) {
        report(error);
        return 1;
    }

    // A ray scene file alone needs no pixels: the frame is drawn at its size all
    // the same (the export does not depend on it) into the smallest pbuffer.
    const bool picture = !options.bmpPath.empty();
    OffscreenContext context;
    if (!context.open(picture ? options.width : 1, picture ? options.height : 1, &error)) {
        report("cannot render: " + error);
        return 1;
    }
    loadTextures();
    DrawSettings::instance().setQuality(options.quality);
    DrawSettings::instance().setDrawMode(options.mode);
    if (!options.rayPath.empty())
        warnOfRayExport();

    // What a frame inherits from the draw before it, as the view's frames do:
    // - light 2, the spot light the previous draw placed, lights this frame's room and lamp;
    // - the floor and walls bypass the primitives, so they take the polygon mode and shade
    //   model the previous draw's last primitive left, and in Flat and Wireframe modes the
    //   material of the last Normal draw;
    // - the action clock, which each frame advances by one draw.
    // primeBefore brings them to where the view stands before the first frame written;
    // each frame then hands them on through its last draw, the one that advances the clock.
    FrameRenderer renderer(camera, options.width, options.height);
    primeBefore(renderer, options, base);
    Progress progress(options.lastFrame - options.firstFrame + 1,
                      options.sequence && !options.quiet);
    GltfOutput gltf(options);
    for (int frame = options.firstFrame; frame <= options.lastFrame; ++frame) {
        const LampControlValues controls =
            controlsAtFrame(base, options.sweeps, options.frameCount, frame);
        if (!writeFrame(renderer, options, frame, controls, gltf, &error)) {
            progress.finish();
            report(options.sequence ? "frame " + std::to_string(frame) + ": " + error : error);
            return 1;
        }
        progress.frameWritten(frame);
    }
    progress.finish();
    if (!gltf.finish(&error)) {
        report(error);
        return 1;
    }
    return 0;
}
