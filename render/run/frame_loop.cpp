// Priming draws that bring the OpenGL state and the action clock to where the
// view stands before the first frame written, then frame by frame the picture,
// the ray scene and the captured draw, each for the outputs that asked for it.
#include "render/run/frame_loop.h"

#include "common/size_text.h"
#include "draw/draw_settings.h"
#include "lamp/camera_values.h"
#include "lamp/lamp_pose.h"
#include "lamp/textures.h"
#include "render/gl/antialiased_picture.h"
#include "render/gl/frame_capture.h"
#include "render/gl/frame_renderer.h"
#include "render/gl/gl_errors.h"
#include "render/gl/offscreen_context.h"
#include "render/sequence/progress.h"
#include "view/frame_pixels.h"

#include <cstdio>
#include <new>

namespace {

void report(const std::string& message) {
    std::fprintf(stderr, "modeler-render: %s\n", message.c_str());
}

// The outputs that asked for need.
std::vector<Output*> outputsNeeding(const std::vector<Output*>& outputs, FrameNeed need) {
    std::vector<Output*> asking;
    for (Output* output : outputs)
        if (output->need() == need)
            asking.push_back(output);
    return asking;
}

// The outputs that need a draw of each frame.
struct DrawnOutputs {
    explicit DrawnOutputs(const std::vector<Output*>& outputs)
        : all(drawnOf(outputs)), picture(outputsNeeding(outputs, FrameNeed::Picture)),
          ray(outputsNeeding(outputs, FrameNeed::RayScene)),
          capture(outputsNeeding(outputs, FrameNeed::Capture)) {}

    static std::vector<Output*> drawnOf(const std::vector<Output*>& outputs) {
        std::vector<Output*> drawn;
        for (Output* output : outputs)
            if (output->need() != FrameNeed::Values)
                drawn.push_back(output);
        return drawn;
    }

    bool any() const { return !all.empty(); }

    std::vector<Output*> all;  // in the table's order
    std::vector<Output*> picture, ray, capture;
};

// Calls step (start, commitFrame or finish) on every output; false at the first that fails.
bool callEach(const std::vector<Output*>& outputs, bool (Output::*step)(std::string*),
              std::string* error) {
    for (Output* output : outputs)
        if (!(output->*step)(error))
            return false;
    return true;
}

void abandonAll(const std::vector<Output*>& outputs) {
    for (Output* output : outputs)
        output->abandon();
}

// Opens every output; false, with the first failure's message, and all abandoned.
bool openAll(const std::vector<Output*>& outputs, std::string* error) {
    for (Output* output : outputs)
        if (!output->open(error)) {
            abandonAll(outputs);
            return false;
        }
    return true;
}

bool handToAll(const std::vector<Output*>& outputs, const FrameGiven& given, std::string* error) {
    for (Output* output : outputs)
        if (!output->take(given, error))
            return false;
    return true;
}

// The values of frame, with the renderer's camera set to that frame's.
SceneValues prepareFrame(FrameRenderer& renderer, const SceneSchedule& schedule, int frame) {
    const SceneValues values = sceneValuesAtFrame(schedule, frame);
    OrbitCamera camera;
    applyCameraValues(values, camera);
    renderer.setCamera(camera);
    return values;
}

// Brings what a frame inherits (see renderFrames) to where the view stands
// before frame first.
void primeBefore(FrameRenderer& renderer, const RenderOptions& options,
                 const SceneSchedule& schedule) {
    auto controlsAt = [&](int frame) {
        return controlsOf(prepareFrame(renderer, schedule, frame));
    };
    const int first = options.firstFrame;
    DrawSettings& settings = DrawSettings::instance();
    if (options.mode != DrawMode::Normal) {
        // The view starts in Normal mode; Flat and Wireframe keep the material it set last.
        settings.setDrawMode(DrawMode::Normal);
        renderer.drawKeepingClock(controlsAt(first));
        settings.setDrawMode(options.mode);
    }
    if (first == 0) {
        renderer.drawKeepingClock(controlsAt(0));
        return;
    }
    // The frames before are pose steps only, but for the last, which lights the first.
    for (int frame = 0; frame + 1 < first; ++frame)
        poseFromControls(controlsOf(sceneValuesAtFrame(schedule, frame)).data(),
                         lampAnimationState());
    renderer.draw(controlsAt(first - 1));
}

// Draws frame's controls; when a later draw of the frame follows, this one leaves
// the action clock to it.
void drawFrame(FrameRenderer& renderer, const LampControlValues& controls, bool laterDrawFollows) {
    if (laterDrawFollows)
        renderer.drawKeepingClock(controls);
    else
        renderer.draw(controls);
}

// A strict run ends at the first OpenGL error, before the frame it spoils is written.
bool strictDrawFailed(bool strict, int frame, std::string* error) {
    if (!strict || !anyGlErrorSeen())
        return false;
    *error = "--strict: an OpenGL error (named above) while drawing frame " + std::to_string(frame);
    return true;
}

// A frame's picture draw: with samples x samples samples per pixel; when a later
// draw of the frame follows, this one leaves the action clock to it.
struct PictureDraw {
    FrameRenderer& renderer;
    const LampControlValues& controls;
    int samples;
    bool laterDrawFollows;
};

// Draws the picture and reads it back: the frame's one draw, or with --antialias
// the tiles of the larger picture, averaged.
std::vector<unsigned char> drawPicture(const PictureDraw& picture) {
    if (picture.samples == 1) {
        drawFrame(picture.renderer, picture.controls, picture.laterDrawFollows);
        return readFramePixels(picture.renderer.width(), picture.renderer.height());
    }
    return drawAntialiasedPicture(picture.renderer, picture.controls, picture.samples,
                                  picture.laterDrawFollows);
}

// The pixels of frame's picture, drawn; false when memory for them, or for the
// frame, ran out, or when a strict run met an OpenGL error.
bool readPicture(const PictureDraw& picture, int frame, bool strict,
                 std::vector<unsigned char>& pixels, std::string* error) {
    const std::string size = sizeText(picture.renderer.width(), picture.renderer.height());
    try {
        pixels = drawPicture(picture);
    } catch (const std::bad_alloc&) {
        *error = "not enough memory for a " + size + " picture";
        return false;
    }
    if (takeGlErrors(frame)) {
        *error = "OpenGL ran out of memory drawing a " + size + " picture";
        return false;
    }
    if (pixels.empty()) {
        *error = "the drawing surface cannot hold a pixel's " +
                 sizeText(picture.samples, picture.samples) + " samples";
        return false;
    }
    return !strictDrawFailed(strict, frame, error);
}

// After a draw whose pixels are never read: running out of memory there spoils no
// file, so only a strict run's other errors end it.
bool exportDrawFailed(bool strict, int frame, std::string* error) {
    takeGlErrors(frame);
    return strictDrawFailed(strict, frame, error);
}

// One frame: the picture's draw and read-back, the ray scene's draw, then the
// captured draw, each only when an output asked for it.
bool writeFrame(FrameRenderer& renderer, const RenderOptions& options, FrameGiven given,
                const DrawnOutputs& outputs, std::string* error) {
    const bool strict = options.strict;
    const LampControlValues controls = controlsOf(*given.values);
    const bool ray = !outputs.ray.empty();
    const bool capture = !outputs.capture.empty();
    if (!outputs.picture.empty()) {
        const PictureDraw draw{renderer, controls, options.antialias, ray || capture};
        std::vector<unsigned char> pixels;
        if (!readPicture(draw, given.frame, strict, pixels, error))
            return false;
        FrameGiven picture = given;
        picture.pixels = &pixels;
        picture.width = renderer.width();
        picture.height = renderer.height();
        if (!handToAll(outputs.picture, picture, error))
            return false;
    }
    if (ray) {
        for (Output* output : outputs.ray)
            if (!output->beforeDraw(given.frame, error))
                return false;
        drawFrame(renderer, controls, capture);
        if (exportDrawFailed(strict, given.frame, error) || !handToAll(outputs.ray, given, error))
            return false;
    }
    if (capture) {
        const SceneCapture drawn = captureFrame(renderer, controls, ActionClock::Advance);
        if (exportDrawFailed(strict, given.frame, error))
            return false;
        given.capture = &drawn;
        return handToAll(outputs.capture, given, error);
    }
    return true;
}

// A strict run needs every texture: a farm machine without them would write
// frames that differ from the others'.
bool texturesMissing(bool strict, std::string* error) {
    if (!strict)
        return false;
    for (int id = 0; id < TextureCount; ++id)
        if (!textureSlot(static_cast<TextureId>(id)).usable) {
            *error = std::string("--strict: the texture \"") +
                     textureSlot(static_cast<TextureId>(id)).fileName + "\" is missing or unusable";
            return true;
        }
    return false;
}

// The context, textures and draw settings the frames are drawn with, and the
// drawn outputs started.
bool prepareDrawing(OffscreenContext& context, const RenderOptions& options,
                    const DrawnOutputs& outputs, std::string* error) {
    // Without a picture the frame is drawn at its size all the same (the exports
    // do not depend on it) into the smallest pbuffer.
    const bool picture = !outputs.picture.empty();
    if (!context.openForSamples(picture ? options.width : 1, picture ? options.height : 1,
                                picture ? options.antialias : 1, error)) {
        *error = "cannot render: " + *error;
        return false;
    }
    loadTextures();
    if (texturesMissing(options.strict, error))
        return false;
    DrawSettings::instance().setQuality(options.quality);
    DrawSettings::instance().setDrawMode(options.mode);
    return callEach(outputs.all, &Output::start, error);
}

// Draws the frames and hands them on, then finishes the drawn outputs.
bool renderFrames(const RenderOptions& options, const SceneSchedule& schedule,
                  const std::vector<Output*>& all, std::string* error) {
    const DrawnOutputs outputs(all);
    OffscreenContext context;
    if (!prepareDrawing(context, options, outputs, error))
        return false;
    // What a frame inherits from the draw before it, as the view's frames do:
    // - light 2, the spot light the previous draw placed, lights this frame's room and lamp;
    // - the floor and walls bypass the primitives, so they take the polygon mode and shade
    //   model the previous draw's last primitive left, and in Flat and Wireframe modes the
    //   material of the last Normal draw;
    // - the action clock, which each frame advances by one draw.
    // primeBefore brings them to where the view stands before the first frame written;
    // each frame then hands them on through its last draw, the one that advances the clock.
    FrameRenderer renderer(OrbitCamera(), options.width, options.height);
    primeBefore(renderer, options, schedule);
    Progress progress(options.lastFrame - options.firstFrame + 1,
                      options.sequence && !options.quiet);
    for (int frame = options.firstFrame; frame <= options.lastFrame; ++frame) {
        const SceneValues values = prepareFrame(renderer, schedule, frame);
        // A frame's files are put in place only once every output has written its own.
        if (!writeFrame(renderer, options, {frame, &values}, outputs, error) ||
            !callEach(outputs.all, &Output::commitFrame, error)) {
            progress.finish();
            if (options.sequence)
                *error = "frame " + std::to_string(frame) + ": " + *error;
            return false;
        }
        progress.frameWritten(frame);
    }
    progress.finish();
    return callEach(outputs.all, &Output::finish, error);
}

// The outputs that need no drawing take every frame's values at once; they are
// finished only once the drawn frames are.
bool handValues(const RenderOptions& options, const SceneSchedule& schedule,
                const std::vector<Output*>& outputs, std::string* error) {
    if (outputs.empty())
        return true;
    for (int frame = options.firstFrame; frame <= options.lastFrame; ++frame) {
        const SceneValues values = sceneValuesAtFrame(schedule, frame);
        if (!handToAll(outputs, {frame, &values}, error) ||
            !callEach(outputs, &Output::commitFrame, error))
            return false;
    }
    return true;
}

}  // namespace

int runOutputs(const RenderOptions& options, const SceneSchedule& schedule,
               const std::vector<Output*>& outputs) {
    std::string error;
    const std::vector<Output*> valuesOnly = outputsNeeding(outputs, FrameNeed::Values);
    const bool ok =
        openAll(outputs, &error) && handValues(options, schedule, valuesOnly, &error) &&
        (!DrawnOutputs(outputs).any() || renderFrames(options, schedule, outputs, &error)) &&
        callEach(valuesOnly, &Output::finish, &error);
    if (ok)
        return 0;
    abandonAll(outputs);
    report(error);
    return 1;
}
