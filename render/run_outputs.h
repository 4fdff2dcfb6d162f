// The outputs of a run, opened before its first frame is drawn, so that a run
// that cannot write one of them ends at once with nothing drawn: a file written
// once per run (a pose's file, an animated glTF, the video, the values) gets its
// temporary made, or its device or pipe opened, and keeps it for the run;
// numbered files show that their folder takes a temporary.
#pragma once

#include "common/safe_file_writer.h"
#include "render/render_options.h"

#include <memory>
#include <string>

class RunOutput {
public:
    RunOutput() = default;  // an output the run does not write
    // given: the name as on the command line; oneFile: the run's one file, or
    // empty for numbered files, one a frame.
    RunOutput(std::string given, std::string oneFile);

    bool isGiven() const { return !given.empty(); }

    // Opens the one file and keeps it, or makes and removes a temporary in the
    // numbered files' folder. False, with "cannot write NAME: reason", when not.
    bool open(std::string* error);

    // The writer of fileName: the one file opened by open(), handed over once,
    // or a new writer (a numbered file, or an output that was not opened first).
    std::unique_ptr<SafeFileWriter> writerFor(const std::string& fileName);

    // Drops the one file if it was not handed over: its temporary removed, a
    // plain target left as it was.
    void abandon() { kept.reset(); }

private:
    std::string given;
    std::string oneFile;
    std::unique_ptr<SafeFileWriter> kept;
};

// The output named path (one of options' outputs but --gltf): one file when the
// first and the last frame written give it one name.
RunOutput runOutputOf(const RenderOptions& options, const std::string& path);

// The --gltf output: one file for an animated file or a single frame.
RunOutput gltfRunOutputOf(const RenderOptions& options);

// The outputs of a run that draws them (the glTF file is its own output's).
struct RunOutputs {
    explicit RunOutputs(const RenderOptions& options);

    // Opens every output given, in command-line order of the outputs' kinds;
    // false, with the first failure's message, and the ones opened abandoned.
    bool open(std::string* error);

    RunOutput ray, bmp, pov, video, values;
};
