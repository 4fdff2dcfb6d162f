// The run's files against each other, by the file each reaches.
#include "render/run/run_files.h"

#include "export/pov/pov_file.h"
#include "render/cli/output_names.h"
#include "render/run/scene_textures.h"
#include "render/sequence/output_paths.h"

#include <utility>
#include <vector>

namespace {

// The texture copies a scene for POV-Ray may place, one per texture file name.
std::vector<std::pair<std::string, OutputPath>> povCopyPaths(const RenderOptions& options) {
    std::vector<std::pair<std::string, OutputPath>> copies;
    const std::string pov = outputPath(options, OutputFormat::Pov);
    if (pov.empty())
        return copies;
    const std::vector<std::string> names = textureFileNames();
    const std::vector<std::string> paths =
        povTextureCopies(outputFileName(options, pov, options.firstFrame), names);
    for (size_t i = 0; i < names.size() && i < paths.size(); ++i)
        copies.push_back({names[i], {"--pov's texture copy", paths[i], false}});
    return copies;
}

bool spares(const OutputPath& input, std::vector<OutputPath> outputs, const OutputFrames& frames,
            std::string& clash) {
    outputs.push_back(input);
    return checkOutputPaths(outputs, frames, clash);
}

// No output may replace a file the run reads: its pose (a key file may be read
// at several frames, so each input is checked only against the outputs) or a
// texture, which only its own copy may reach (the copy then leaves it as it is).
bool outputsSpareInputs(const RenderOptions& options, const std::vector<OutputPath>& outputs,
                        const std::vector<std::pair<std::string, OutputPath>>& copies,
                        std::string& clash) {
    const OutputFrames frames = outputFrames(options);
    std::vector<OutputPath> withCopies = outputs;
    for (const auto& copy : copies)
        withCopies.push_back(copy.second);
    std::vector<OutputPath> poseInputs;
    if (!options.positionFile.empty() && options.positionFile != "-")
        poseInputs.push_back({"the position file", options.positionFile, false, true});
    for (const KeyFile& key : options.keys)
        if (key.path != "-")
            poseInputs.push_back({"--key", key.path, false, true});
    for (const OutputPath& input : poseInputs)
        if (!spares(input, withCopies, frames, clash))
            return false;
    for (const TextureFileRead& texture : textureFilesRead()) {
        std::vector<OutputPath> others = outputs;
        for (const auto& copy : copies)
            if (copy.first != texture.fileName)
                others.push_back(copy.second);
        if (!spares({"the texture", texture.path, false, true}, others, frames, clash))
            return false;
    }
    return true;
}

} // namespace

bool checkRunFiles(const RenderOptions& options, std::string& error) {
    const std::vector<OutputPath> outputs = outputPaths(options);
    const auto copies = povCopyPaths(options);
    std::vector<OutputPath> withCopies = outputs;
    for (const auto& copy : copies)
        withCopies.push_back(copy.second);
    return checkOutputPaths(withCopies, outputFrames(options), error) &&
           outputsSpareInputs(options, outputs, copies, error);
}
