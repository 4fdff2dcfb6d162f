// Opening a run's outputs ahead of its frames: one writer kept per one-file
// output, a temporary made and removed for numbered ones.
#include "render/run_outputs.h"

#include <utility>

RunOutput::RunOutput(std::string givenName, std::string oneFileName)
    : given(std::move(givenName)), oneFile(std::move(oneFileName)) {}

// Succeeds at once for an output that is not given, so the caller can open all its outputs without
// asking which ones the run writes.
bool RunOutput::open(std::string* error) {
    if (!isGiven())
        return true;
    std::string reason;
    // An empty oneFile means numbered files, whose writers are made frame by frame in writerFor;
    // here only their folder is tried.
    if (oneFile.empty()) {
        if (SafeFileWriter::folderTakesTemporary(given, &reason))
            return true;
        *error = "cannot write " + given + ": " + reason;
        return false;
    }
    kept = std::make_unique<SafeFileWriter>(oneFile.c_str());
    if (kept->stream())
        return true;
    *error = "cannot write " + oneFile + ": " + kept->error();
    kept.reset();
    return false;
}

std::unique_ptr<SafeFileWriter> RunOutput::writerFor(const std::string& fileName) {
    // The move leaves kept null, so a second request for the same name gets a new writer, and
    // abandon() no longer touches the one handed over.
    if (kept && fileName == oneFile)
        return std::move(kept);
    return std::make_unique<SafeFileWriter>(fileName.c_str());
}

RunOutput runOutputOf(const RenderOptions& options, const std::string& path) {
    if (path.empty())
        return {};
    const std::string first = outputFileName(options, path, options.firstFrame);
    // Equal first and last names mean one file. With hop-##.ray, frames 0 to 9 give hop-00.ray and
    // hop-09.ray, so the files are numbered; frame 4 alone gives hop-04.ray twice, so its file is
    // opened ahead and kept.
    const bool oneFile = first == outputFileName(options, path, options.lastFrame);
    return {path, oneFile ? first : std::string()};
}

RunOutput gltfRunOutputOf(const RenderOptions& options) {
    if (options.gltfPath.empty())
        return {};
    const std::string first = gltfFileName(options, options.firstFrame);
    const bool oneFile = first == gltfFileName(options, options.lastFrame);
    return {options.gltfPath, oneFile ? first : std::string()};
}

RunOutputs::RunOutputs(const RenderOptions& options)
    : ray(runOutputOf(options, options.rayPath)), bmp(runOutputOf(options, options.bmpPath)),
      pov(runOutputOf(options, options.povPath)),
      // One file whatever the frames: their names keep a '#' as it stands.
      video(options.videoPath, options.videoPath), values(options.valuesPath, options.valuesPath) {}

bool RunOutputs::open(std::string* error) {
    for (RunOutput* output : {&ray, &bmp, &pov, &video, &values})
        if (!output->open(error)) {
            // All five are abandoned, not just those before the failure: on an output that was
            // never opened this resets a null pointer and does nothing.
            for (RunOutput* opened : {&ray, &bmp, &pov, &video, &values})
                opened->abandon();
            return false;
        }
    return true;
}
