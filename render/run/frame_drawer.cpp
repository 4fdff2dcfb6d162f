// Priming draws that bring the OpenGL state and the action clock to where the
// view stands before the first frame drawn, then frame by frame the picture,
// the ray scene and the captured draw, each when an output asked for it.
#include "render/run/frame_drawer.h"

#include "common/size_text.h"
#include "draw/draw_settings.h"
#include "draw/ray_export.h"
#include "image/png_encoder.h"
#include "lamp/lamp_pose.h"
#include "lamp/camera_values.h"
#include "render/gl/antialiased_picture.h"
#include "render/gl/frame_capture.h"
#include "render/gl/gl_errors.h"
#include "view/frame_pixels.h"

#include <new>

namespace {

// A strict run ends at the first OpenGL error, before the frame it spoils is written.
bool strictDrawFailed(const GlErrorLog& glErrors, bool strict, int frame, std::string& error) {
    if (!strict || !glErrors.anySeen())
        return false;
    error = "--strict: an OpenGL error (named above) while drawing frame " + std::to_string(frame);
    return true;
}

// After a draw whose pixels are never read: running out of memory there spoils no
// file, so only a strict run's other errors end it.
bool exportDrawFailed(GlErrorLog& glErrors, bool strict, int frame, std::string& error) {
    glErrors.readErrors(frame);
    return strictDrawFailed(glErrors, strict, frame, error);
}

// Draws the picture and reads it back: the frame's one draw, or with --antialias
// the tiles of the larger picture, averaged.
std::vector<unsigned char> pictureOf(FrameRenderer& renderer, const LampControlValues& controls,
                                     const LampStep& step, int samples) {
    if (samples == 1) {
        renderer.draw(controls, step);
        return readFramePixels(renderer.width(), renderer.height());
    }
    return drawAntialiasedPicture(renderer, controls, step, samples);
}

}  // namespace

FrameDrawer::FrameDrawer(const RenderOptions& runOptions, const SceneSchedule& runSchedule,
                         FrameParts frameParts)
    : options(runOptions), schedule(runSchedule), parts(frameParts),
      renderer(OrbitCamera(), runOptions.width, runOptions.height) {}

bool FrameDrawer::open(std::string& error) {
    // Without a picture the frame is drawn at its size all the same (the exports
    // do not depend on it) into the smallest pbuffer.
    const bool picture = parts.picture;
    if (!context.openForSamples(picture ? options.width : 1, picture ? options.height : 1,
                                picture ? options.antialias : 1, error)) {
        error = "cannot render: " + error;
        return false;
    }
    DrawSettings::instance().setQuality(options.quality);
    DrawSettings::instance().setDrawMode(options.mode);
    return true;
}

SceneValues FrameDrawer::prepareFrame(int frame) {
    const SceneValues values = sceneValuesAtFrame(schedule, frame);
    OrbitCamera camera;
    applyCameraValues(values, camera);
    renderer.setCamera(camera);
    return values;
}

// What a frame inherits from the draw before it, as the view's frames do:
// - light 2, the spot light the previous draw placed, lights this frame's room and lamp;
// - the floor and walls bypass the primitives, so they take the polygon mode and shade
//   model the previous draw's last primitive left, and in Flat and Wireframe modes the
//   material of the last Normal draw;
// - the action clock, which each frame's pose step moves on (clock).
// These draws bring them to where the view stands before frame first; each frame then
// hands the OpenGL state on through its last draw, and the clock through its step.
void FrameDrawer::primeBefore(int first) {
    clock = LampAnimationState();
    auto controlsAt = [&](int frame) { return controlsOf(prepareFrame(frame)); };
    // A draw in the pose of the next step, which leaves the clock as it is.
    auto drawWithoutStep = [&](const LampControlValues& controls) {
        renderer.draw(controls, stepLampPose(controls.data(), clock));
    };
    DrawSettings& settings = DrawSettings::instance();
    if (options.mode != DrawMode::Normal) {
        // The view starts in Normal mode; Flat and Wireframe keep the material it set last.
        settings.setDrawMode(DrawMode::Normal);
        drawWithoutStep(controlsAt(first));
        settings.setDrawMode(options.mode);
    }
    if (first == 0) {
        drawWithoutStep(controlsAt(0));
        return;
    }
    // The frames before are pose steps only, but for the last, which lights the first.
    for (int frame = 0; frame + 1 < first; ++frame)
        clock = stepLampPose(controlsOf(sceneValuesAtFrame(schedule, frame)).data(), clock).next;
    const LampControlValues controls = controlsAt(first - 1);
    const LampStep step = stepLampPose(controls.data(), clock);
    renderer.draw(controls, step);
    clock = step.next;
}

// The pixels of frame's picture, drawn; false when memory for them, or for the
// frame, ran out, or when a strict run met an OpenGL error.
bool FrameDrawer::drawPicture(int frame, const LampControlValues& controls, const LampStep& step,
                              FrameRecord& record) {
    const std::string size = sizeText(renderer.width(), renderer.height());
    std::string& error = record.error;
    try {
        record.pixels = pictureOf(renderer, controls, step, options.antialias);
    } catch (const std::bad_alloc&) {
        error = "not enough memory for a " + size + " picture";
        return false;
    }
    if (glErrors.readErrors(frame)) {
        error = "OpenGL ran out of memory drawing a " + size + " picture";
        return false;
    }
    if (record.pixels.empty()) {
        error = "the drawing surface cannot hold a pixel's " +
                 sizeText(options.antialias, options.antialias) + " samples";
        return false;
    }
    if (strictDrawFailed(glErrors, options.strict, frame, error))
        return false;
    record.hasPicture = true;
    record.width = renderer.width();
    record.height = renderer.height();
    // An output that fails to encode encodes again itself, and reports why.
    if (parts.png) {
        std::string ignored;
        record.hasPng =
            encodePng(record.pixels.data(), record.width, record.height, record.png, ignored);
        if (record.hasPng && !parts.pixels)
            std::vector<unsigned char>().swap(record.pixels);
    }
    return true;
}

// The frame's draw as the ray scene export records it, into memory.
bool FrameDrawer::drawRayScene(int frame, const LampControlValues& controls, const LampStep& step,
                               FrameRecord& record) {
    RayExport rayExport;
    if (!rayExport.openInMemory(record.error))
        return false;
    renderer.draw(controls, step);
    if (!rayExport.endInMemory(record.rayScene, record.error))
        return false;
    if (exportDrawFailed(glErrors, options.strict, frame, record.error))
        return false;
    record.hasRayScene = true;
    return true;
}

bool FrameDrawer::drawCapture(int frame, const LampControlValues& controls, const LampStep& step,
                              FrameRecord& record) {
    record.capture = captureFrame(renderer, controls, step);
    if (exportDrawFailed(glErrors, options.strict, frame, record.error))
        return false;
    record.hasCapture = true;
    return true;
}

// The picture's draw and read-back, the ray scene's draw, then the captured draw,
// each only when an output asked for it, all with the lamp in the frame's one pose;
// the next frame's pose step starts from the clock this one leaves.
bool FrameDrawer::draw(int frame, FrameRecord& record) {
    record = FrameRecord();
    record.frame = frame;
    const LampControlValues controls = controlsOf(prepareFrame(frame));
    const LampStep step = stepLampPose(controls.data(), clock);
    clock = step.next;
    return (!parts.picture || drawPicture(frame, controls, step, record)) &&
           (!parts.rayScene || drawRayScene(frame, controls, step, record)) &&
           (!parts.capture || drawCapture(frame, controls, step, record));
}
