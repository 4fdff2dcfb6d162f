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

// A file the run reads, and the texture copy that may reach it (a copy placed
// onto its own texture leaves it as it is); empty for a pose file.
struct FileRead {
    OutputPath path;
    std::string ownCopy;
};

// The position file and key files (each checked only against the outputs, as a
// key file may be read at several frames) and the textures.
std::vector<FileRead> filesRead(const RenderOptions& options) {
    std::vector<FileRead> files;
    if (!options.positionFile.empty() && options.positionFile != "-")
        files.push_back({{"the position file", options.positionFile, false, true}, ""});
    for (const KeyFile& key : options.keys)
        if (key.path != "-")
            files.push_back({{"--key", key.path, false, true}, ""});
    for (const TextureFileRead& texture : textureFilesRead())
        files.push_back({{"the texture", texture.path, false, true}, texture.fileName});
    return files;
}

// The outputs and the texture copies, but the copy of the texture named skipped.
std::vector<OutputPath>
outputsAndCopies(const std::vector<OutputPath>& outputs,
                 const std::vector<std::pair<std::string, OutputPath>>& copies,
                 const std::string& skipped = "") {
    std::vector<OutputPath> all = outputs;
    for (const auto& copy : copies)
        if (skipped.empty() || copy.first != skipped)
            all.push_back(copy.second);
    return all;
}

}  // namespace

bool checkRunFiles(const RenderOptions& options, std::string& error) {
    const std::vector<OutputPath> outputs = outputPaths(options);
    const auto copies = povCopyPaths(options);
    const OutputFrames frames = outputFrames(options);
    if (!checkOutputPaths(outputsAndCopies(outputs, copies), frames, error))
        return false;
    for (const FileRead& file : filesRead(options)) {
        std::vector<OutputPath> reaching = outputsAndCopies(outputs, copies, file.ownCopy);
        reaching.push_back(file.path);
        if (!checkOutputPaths(reaching, frames, error))
            return false;
    }
    return true;
}
