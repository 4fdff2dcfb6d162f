// Each output's FILE and the names of its frames.
#include "render/cli/output_names.h"

#include "render/sequence/frame_names.h"

std::string outputPath(const RenderOptions& options, OutputFormat format) {
    const auto given = options.outputs.find(format);
    return given == options.outputs.end() ? std::string() : given->second;
}

std::vector<OutputPath> outputPaths(const RenderOptions& options) {
    std::vector<OutputPath> paths;
    for (const auto& [format, path] : options.outputs) {
        const OutputKind& kind = outputKind(format);
        paths.push_back({kind.option, path, kind.binary, kind.naming == OutputNaming::OneFile});
    }
    return paths;
}

OutputFrames outputFrames(const RenderOptions& options) {
    return {options.sequence, options.firstFrame, options.lastFrame};
}

std::string outputFileName(const RenderOptions& options, const std::string& path, int frame) {
    return options.sequence ? frameFileName(path, frame) : path;
}

bool isNumberedOutput(const RenderOptions& options, const OutputKind& kind,
                      const std::string& path) {
    return options.sequence && !isOneFileInSequence(kind, path);
}
