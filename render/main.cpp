// modeler-render: the lamp scene's pictures, video and scene files without a display.
#include "export/pov/pov_file.h"
#include "render/cli/output_names.h"
#include "render/cli/render_options.h"
#include "render/cli/usage_text.h"
#include "render/run/render_sequence.h"
#include "render/run/scene_textures.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int refuse(const std::string& problem) {
    std::fprintf(stderr, "modeler-render: %s\nTry 'modeler-render --help'.\n", problem.c_str());
    return 2;
}

// No output may replace a file the run reads: its pose (a key file may be read
// at several frames, so each input is checked only against the outputs) or a
// texture.
bool outputsSpareInputs(const RenderOptions& options, const std::vector<OutputPath>& outputs,
                        std::string& clash) {
    std::vector<OutputPath> inputs;
    if (!options.positionFile.empty())
        inputs.push_back({"the position file", options.positionFile, false, true});
    for (const KeyFile& key : options.keys)
        inputs.push_back({"--key", key.path, false, true});
    for (const std::string& texture : textureFilesRead())
        inputs.push_back({"the texture", texture, false, true});
    for (const OutputPath& input : inputs) {
        if (input.path == "-")
            continue;
        std::vector<OutputPath> withInput = outputs;
        withInput.push_back(input);
        if (!checkOutputPaths(withInput, outputFrames(options), clash))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const CommandLine commandLine = parseCommandLine(args);
    switch (commandLine.action) {
    case CommandLineAction::ShowHelp:
        std::fputs(usageText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineAction::ShowVersion:
        std::printf("modeler-render %s\n", MODELER_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineAction::Refuse:
        return refuse(commandLine.error);
    case CommandLineAction::Render:
        break;
    }
    // Before anything is written: no two outputs may reach one file, nor a
    // texture copy that a scene for POV-Ray places.
    std::vector<OutputPath> outputs = outputPaths(commandLine.options);
    const std::string pov = outputPath(commandLine.options, OutputFormat::Pov);
    if (!pov.empty())
        for (const std::string& copy :
             povTextureCopies(outputFileName(commandLine.options, pov, commandLine.options.firstFrame),
                              textureFileNames()))
            outputs.push_back({"--pov's texture copy", copy, false});
    std::string clash;
    if (!checkOutputPaths(outputs, outputFrames(commandLine.options), clash) ||
        !outputsSpareInputs(commandLine.options, outputs, clash))
        return refuse(clash);
    return renderSequence(commandLine.options);
}
