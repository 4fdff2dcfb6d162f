// The frame loop: priming draws that bring the OpenGL state and the action clock
// to where the view stands before the first frame written, then frame by frame
// the picture draw and the export draw.
#include "render/render_sequence.h"

#include "common/safe_file_writer.h"
#include "common/size_text.h"
#include "draw/draw_settings.h"
#include "draw/ray_export.h"
#include "image/bmp.h"
#include "lamp/lamp_pose.h"
#include "lamp/textures.h"
#include "render/antialiased_picture.h"
#include "render/camera_values.h"
#include "render/frame_capture.h"
#include "render/frame_check.h"
#include "render/frame_renderer.h"
#include "render/gl_errors.h"
#include "render/gltf_output.h"
#include "render/offscreen_context.h"
#include "render/pov_file.h"
#include "render/progress.h"
#include "render/run_outputs.h"
#include "render/scene_loading.h"
#include "render/values_csv.h"
#include "render/video_writer.h"
#include "view/frame_pixels.h"

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

namespace {

void report(const std::string& message) {
    std::fprintf(stderr, "modeler-render: %s\n", message.c_str());
}

// The controls of frame, with the renderer's camera set to that frame's.
LampControlValues prepareFrame(FrameRenderer& renderer, const SceneSchedule& schedule, int frame) {
    const SceneValues values = sceneValuesAtFrame(schedule, frame);
    OrbitCamera camera;
    applyCameraValues(values, camera);
    renderer.setCamera(camera);
    return controlsOf(values);
}

// Brings what a frame inherits (see the frame loop) to where the view stands
// before frame first.
void primeBefore(FrameRenderer& renderer, const RenderOptions& options,
                 const SceneSchedule& schedule) {
    auto controlsAt = [&](int frame) { return prepareFrame(renderer, schedule, frame); };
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
    *error = "--strict: an OpenGL error (named above) while drawing frame " +
             std::to_string(frame);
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

// Draws frame's picture and reads it back, and saves it at bmpPath (when given)
// and adds it to the video (when there is one).
bool writePicture(const PictureDraw& picture, int frame, bool strict, RunOutput& bmp,
                  const std::string& bmpPath, VideoWriter* video, const std::string& videoPath,
                  std::string* error) {
    std::vector<unsigned char> pixels;
    if (!readPicture(picture, frame, strict, pixels, error))
        return false;
    const FrameRenderer& renderer = picture.renderer;
    std::string reason;
    if (!bmpPath.empty() && !saveBmp24(*bmp.writerFor(bmpPath), renderer.width(), renderer.height(),
                                       pixels.data(), &reason)) {
        *error = "cannot write " + bmpPath + ": " + reason;
        return false;
    }
    // A fast preset hands packets on while the frames come: a full disk shows here.
    if (video && !video->addFrame(pixels.data(), &reason)) {
        *error = "cannot write " + videoPath + ": " + reason;
        return false;
    }
    return true;
}

// After a draw whose pixels are never read: running out of memory there spoils no
// file, so only a strict run's other errors end it.
bool exportDrawFailed(bool strict, int frame, std::string* error) {
    takeGlErrors(frame);
    return strictDrawFailed(strict, frame, error);
}

bool writeRayScene(FrameRenderer& renderer, int frame, bool strict, RunOutput& ray,
                   const std::string& path, bool drawFollows, const LampControlValues& controls,
                   std::string* error) {
    if (!openRayExport(ray.writerFor(path))) {
        *error = "cannot write " + path + ": " + rayExportError();
        return false;
    }
    drawFrame(renderer, controls, drawFollows);
    if (exportDrawFailed(strict, frame, error)) {
        abandonRayExport();
        return false;
    }
    if (!endRayExport()) {
        *error = "cannot write " + path + ": " + rayExportError();
        return false;
    }
    return true;
}

// One frame's files: the picture's draw and read-back (for the BMP file and the
// video alike), the export's draw, then the captured draw the scene files are
// written from.
bool writeFrame(FrameRenderer& renderer, const RenderOptions& options, int frame,
                const LampControlValues& controls, RunOutputs& outputs, VideoWriter* video,
                GltfOutput& gltf, std::string* error) {
    const bool ray = !options.rayPath.empty();
    // The scene files are written from one capture of the frame, drawn last.
    const bool scene = gltf.active() || !options.povPath.empty();
    if (!options.bmpPath.empty() || video) {
        const std::string bmpPath = options.bmpPath.empty()
                                        ? std::string()
                                        : outputFileName(options, options.bmpPath, frame);
        const PictureDraw picture{renderer, controls, options.antialias, ray || scene};
        if (!writePicture(picture, frame, options.strict, outputs.bmp, bmpPath, video,
                          options.videoPath, error))
            return false;
    }
    if (ray &&
        !writeRayScene(renderer, frame, options.strict, outputs.ray,
                       outputFileName(options, options.rayPath, frame), scene, controls, error))
        return false;
    if (scene) {
        const SceneCapture capture = captureFrame(renderer, controls, ActionClock::Advance);
        if (exportDrawFailed(options.strict, frame, error))
            return false;
        if (!options.povPath.empty()) {
            const std::string povPath = outputFileName(options, options.povPath, frame);
            if (!writePovFile(*outputs.pov.writerFor(povPath), povPath, capture, error))
                return false;
        }
        if (!gltf.addFrame(frame, capture, error))
            return false;
    }
    return true;
}

// The values file: a row for every frame written; it needs no drawing, and is
// put in place once the frames are.
void writeValues(const RenderOptions& options, const SceneSchedule& schedule,
                 SafeFileWriter& writer) {
    FILE* file = writer.stream();
    std::fputs(valuesCsvHeader().c_str(), file);
    for (int frame = options.firstFrame; frame <= options.lastFrame; ++frame)
        std::fputs(valuesCsvRow(frame, sceneValuesAtFrame(schedule, frame)).c_str(), file);
}

bool commitValues(const RenderOptions& options, SafeFileWriter& writer, std::string* error) {
    if (writer.commit())
        return true;
    *error = "cannot write " + options.valuesPath + ": " + writer.error();
    return false;
}

// A strict run needs every texture: a farm machine without them would write
// frames that differ from the others'.
bool texturesMissing(bool strict, std::string* error) {
    if (!strict)
        return false;
    for (int id = 0; id < TextureCount; ++id)
        if (!textureSlot(static_cast<TextureId>(id)).usable) {
            *error = std::string("--strict: the texture \"") +
                     textureSlot(static_cast<TextureId>(id)).fileName +
                     "\" is missing or unusable";
            return true;
        }
    return false;
}

// The video's file and encoder, when the run writes one.
struct VideoOutput {
    std::unique_ptr<SafeFileWriter> file;
    VideoWriter writer;
};

bool openVideo(const RenderOptions& options, RunOutput& file, VideoOutput& video,
               std::string* error) {
    video.file = file.writerFor(options.videoPath);
    if (!video.file->stream()) {
        *error = "cannot write " + options.videoPath + ": " + video.file->error();
        return false;
    }
    std::string reason;
    if (!video.writer.open(video.file->stream(), options.width, options.height, options.fps,
                           options.videoPreset, options.videoCrf, &reason)) {
        *error = "cannot write " + options.videoPath + ": " + reason;
        return false;
    }
    return true;
}

bool closeVideo(const RenderOptions& options, VideoOutput& video, std::string* error) {
    std::string reason;
    if (!video.writer.finish(&reason)) {
        *error = "cannot write " + options.videoPath + ": " + reason;
        return false;
    }
    if (!video.file->commit()) {
        *error = "cannot write " + options.videoPath + ": " + video.file->error();
        return false;
    }
    return true;
}


// Draws and writes the frames; the video, when there is one, is complete only
// once every frame is in it.
int renderFrames(const RenderOptions& options, const SceneSchedule& schedule, RunOutputs& outputs,
                 GltfOutput& gltf) {
    std::string error;
    // A ray scene file alone needs no pixels: the frame is drawn at its size all
    // the same (the export does not depend on it) into the smallest pbuffer.
    const bool picture = !options.bmpPath.empty() || !options.videoPath.empty();
    OffscreenContext context;
    if (!context.openForSamples(picture ? options.width : 1, picture ? options.height : 1,
                                picture ? options.antialias : 1, &error)) {
        report("cannot render: " + error);
        return 1;
    }
    loadTextures();
    if (texturesMissing(options.strict, &error)) {
        report(error);
        return 1;
    }
    DrawSettings::instance().setQuality(options.quality);
    DrawSettings::instance().setDrawMode(options.mode);
    if (!options.rayPath.empty())
        warnOfRayExport();

    VideoOutput video;
    if (!options.videoPath.empty() && !openVideo(options, outputs.video, video, &error)) {
        report(error);
        return 1;
    }
    VideoWriter* videoWriter = options.videoPath.empty() ? nullptr : &video.writer;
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
        const LampControlValues controls = prepareFrame(renderer, schedule, frame);
        if (!writeFrame(renderer, options, frame, controls, outputs, videoWriter, gltf, &error)) {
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
    if (videoWriter && !closeVideo(options, video, &error)) {
        report(error);
        return 1;
    }
    return 0;
}

} // namespace

int renderSequence(const RenderOptions& options) {
    SceneSchedule schedule;
    std::string error;
    if (!loadSchedule(options, schedule, &error)) {
        report(error);
        return 1;
    }
    // A frame that would draw numbers beyond a float stops the run before any file is written.
    if (!framesAreDrawable(options, schedule, &error)) {
        report(error);
        return 1;
    }
    // An empty part of a farm run writes nothing.
    if (options.lastFrame < options.firstFrame)
        return 0;
    // Every output is opened before the first frame is drawn: a run that cannot
    // write one ends at once, not after drawing the frames before it.
    RunOutputs outputs(options);
    GltfOutput gltf(options);
    if (!outputs.open(&error) || !gltf.open(&error)) {
        report(error);
        return 1;
    }
    std::unique_ptr<SafeFileWriter> values;
    if (!options.valuesPath.empty()) {
        values = outputs.values.writerFor(options.valuesPath);
        writeValues(options, schedule, *values);
    }
    const bool draws = !options.rayPath.empty() || !options.bmpPath.empty() ||
                       !options.videoPath.empty() || !options.povPath.empty() ||
                       !options.gltfPath.empty();
    if (draws && renderFrames(options, schedule, outputs, gltf) != 0)
        return 1;
    if (values && !commitValues(options, *values, &error)) {
        report(error);
        return 1;
    }
    return 0;
}
