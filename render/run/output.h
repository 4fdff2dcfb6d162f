// One output of a run, as the frame loop sees it: it says what each frame must
// give it (see FrameNeed), is opened before the first frame is drawn, so that a
// run that cannot write it ends at once, writes each frame, has the frame's file
// put in place once every output wrote that frame, and is finished once the last
// frame is, or abandoned when the run fails.
#pragma once

#include "draw/scene_capture.h"
#include "lamp/scene_values.h"
#include "render/cli/output_table.h"

#include <string>
#include <vector>

// What the frame loop hands an output for one frame: always the frame's values,
// and the draw the output asked for.
struct FrameForOutput {
    int frame = 0;
    const SceneValues* values = nullptr;
    const std::vector<unsigned char>* pixels = nullptr;  // Picture: RGB rows, bottom row first
    const std::vector<unsigned char>* png = nullptr;     // Picture: as PNG bytes, when asked for
    int width = 0;                                       // of the picture, in pixels
    int height = 0;
    const SceneCapture* capture = nullptr;  // Capture: the frame as drawn
    const std::string* rayScene = nullptr;  // RayScene: the file's text, as the draw wrote it
};

// Every call that can fail returns false with "cannot write NAME: reason" (or
// what else failed) in error.
class Output {
public:
    virtual ~Output() = default;

    virtual FrameNeed need() const = 0;

    // A Picture output that writes PNG files: the run encodes each picture once,
    // where it is drawn (in its workers), and gives the bytes as well as the pixels
    // only to the outputs that need those.
    virtual bool wantsPng() const { return false; }

    // Before the first frame: a file written once per run gets its temporary
    // made, or its device or pipe opened; numbered files show that their folder
    // takes a temporary. False, with the reason in error, when that fails.
    virtual bool open(std::string& error) = 0;

    // Once the frames are about to be drawn (the offscreen context and the
    // textures are ready); not called for a run that draws nothing. False, with
    // the reason in error, when the output cannot be ready.
    virtual bool start(std::string&) { return true; }

    // The frame, with what the output's need asked for: a file of the frame is
    // written whole, but its target is left as it was until commitFrame().
    // False, with the reason in error, when it cannot be written.
    virtual bool write(const FrameForOutput& frame, std::string& error) = 0;

    // Every output wrote the frame: the frame's file is put in place. A file of
    // the whole run waits for finish(). False, with the reason in error, when
    // it cannot be put in place.
    virtual bool commitFrame(std::string&) { return true; }

    // After the last frame: the run's one file completed and put in place.
    // False, with the reason in error, when it cannot be.
    virtual bool finish(std::string&) { return true; }

    // The run failed: what is unfinished or not put in place is dropped (a plain
    // target is left as it was); files of frames already committed stay.
    virtual void abandon() {}
};
