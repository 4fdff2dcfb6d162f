// The outputs opened, the values handed to the outputs that need nothing drawn,
// then each frame's record, drawn in this process or by its workers, handed to
// the outputs in frame order, and the outputs finished.
#include "render/run/frame_loop.h"

#include "draw/draw_settings.h"
#include "lamp/textures.h"
#include "render/run/frame_drawer.h"
#include "render/run/frame_workers.h"
#include "render/run/job_count.h"
#include "render/run/run_failure.h"
#include "render/sequence/progress.h"

#include <memory>

namespace {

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

    FrameParts parts() const {
        FrameParts parts;
        parts.picture = !picture.empty();
        for (const Output* output : picture)
            (output->wantsPng() ? parts.png : parts.pixels) = true;
        parts.rayScene = !ray.empty();
        parts.capture = !capture.empty();
        return parts;
    }

    std::vector<Output*> all;  // in the table's order
    std::vector<Output*> picture, ray, capture;
};

// Calls step (start, commitFrame or finish) on every output; false at the first that fails.
bool callEach(const std::vector<Output*>& outputs, bool (Output::*step)(std::string&),
              std::string& error) {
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
bool openAll(const std::vector<Output*>& outputs, std::string& error) {
    for (Output* output : outputs)
        if (!output->open(error)) {
            abandonAll(outputs);
            return false;
        }
    return true;
}

bool handToAll(const std::vector<Output*>& outputs, const FrameForOutput& forOutput, std::string& error) {
    for (Output* output : outputs)
        if (!output->write(forOutput, error))
            return false;
    return true;
}

// Hands each part of the record to the outputs that asked for it: the picture,
// the ray scene, then the capture; false at the first output that fails, or
// with the record's own failure after the parts drawn before it.
bool handRecord(const DrawnOutputs& outputs, const FrameRecord& record, const SceneValues& values,
                std::string& error) {
    const FrameForOutput forOutput{record.frame, &values};
    if (record.hasPicture) {
        FrameForOutput picture = forOutput;
        picture.pixels = record.pixels.empty() ? nullptr : &record.pixels;
        picture.width = record.width;
        picture.height = record.height;
        for (Output* output : outputs.picture) {
            picture.png = record.hasPng && output->wantsPng() ? &record.png : nullptr;
            if (!output->write(picture, error))
                return false;
        }
    }
    if (record.hasRayScene) {
        FrameForOutput ray = forOutput;
        ray.rayScene = &record.rayScene;
        if (!handToAll(outputs.ray, ray, error))
            return false;
    }
    if (record.hasCapture) {
        FrameForOutput capture = forOutput;
        capture.capture = &record.capture;
        if (!handToAll(outputs.capture, capture, error))
            return false;
    }
    if (record.error.empty())
        return true;
    error = record.error;
    return false;
}

// A strict run needs every texture: a farm machine without them would write
// frames that differ from the others'.
bool texturesMissing(bool strict, std::string& error) {
    if (!strict)
        return false;
    for (int id = 0; id < TextureCount; ++id)
        if (!textureSlot(static_cast<TextureId>(id)).usable) {
            error = std::string("--strict: the texture \"") +
                     textureSlot(static_cast<TextureId>(id)).fileName + "\" is missing or unusable";
            return true;
        }
    return false;
}

// Where a run's records come from: its own drawer, or its workers.
class FrameSource {
public:
    FrameSource(const RenderOptions& options, const SceneSchedule& schedule, FrameParts parts,
                int jobs)
        : drawer(options, schedule, parts),
          workers(jobs > 1 ? std::make_unique<FrameWorkers>(options, schedule, parts, jobs)
                           : nullptr),
          options(options) {}

    // The drawing surfaces and the textures: the context opened before the textures
    // are read here; the textures read before the workers are forked, which inherit them.
    bool prepare(std::string& error) {
        if (!workers && !drawer.open(error))
            return false;
        loadTextures();
        if (texturesMissing(options.strict, error))
            return false;
        DrawSettings::instance().setQuality(options.quality);
        DrawSettings::instance().setDrawMode(options.mode);
        return !workers || workers->start(error);
    }

    // Once the outputs are started: this process's drawer primed for the first frame.
    void begin() {
        if (!workers)
            drawer.primeBefore(options.firstFrame);
    }

    // The record of frame, the one after the last forOutput (from the first frame on).
    bool next(int frame, FrameRecord& record, std::string& error) {
        if (workers)
            return workers->next(record, error);
        drawer.draw(frame, record);
        return true;
    }

    bool stop(std::string& error) { return !workers || workers->stop(error); }

private:
    FrameDrawer drawer;
    std::unique_ptr<FrameWorkers> workers;
    const RenderOptions& options;
};

// Draws the frames and hands them on in frame order, then finishes the drawn outputs.
bool renderFrames(const RenderOptions& options, const SceneSchedule& schedule,
                  const std::vector<Output*>& all, std::string& error) {
    const DrawnOutputs outputs(all);
    FrameSource source(options, schedule, outputs.parts(), workersForRun(options));
    if (!source.prepare(error) || !callEach(outputs.all, &Output::start, error))
        return false;
    source.begin();
    Progress progress(options.lastFrame - options.firstFrame + 1,
                      options.sequence && !options.quiet);
    for (int frame = options.firstFrame; frame <= options.lastFrame; ++frame) {
        FrameRecord record;
        if (!source.next(frame, record, error)) {
            progress.finish();
            return false;
        }
        const SceneValues values = sceneValuesAtFrame(schedule, frame);
        // A frame's files are put in place only once every output has written its own.
        if (!handRecord(outputs, record, values, error) ||
            !callEach(outputs.all, &Output::commitFrame, error)) {
            progress.finish();
            if (options.sequence)
                error = "frame " + std::to_string(frame) + ": " + error;
            return false;
        }
        progress.frameWritten(frame);
    }
    progress.finish();
    return source.stop(error) && callEach(outputs.all, &Output::finish, error);
}

// The outputs that need no drawing take every frame's values at once; they are
// finished only once the drawn frames are.
bool handValues(const RenderOptions& options, const SceneSchedule& schedule,
                const std::vector<Output*>& outputs, std::string& error) {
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
        openAll(outputs, error) && handValues(options, schedule, valuesOnly, error) &&
        (!DrawnOutputs(outputs).any() || renderFrames(options, schedule, outputs, error)) &&
        callEach(valuesOnly, &Output::finish, error);
    if (ok)
        return 0;
    abandonAll(outputs);
    reportRunFailure(error);
    return 1;
}
