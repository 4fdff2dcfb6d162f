// Each row of the output table and the output that writes it.
#include "render/run/outputs/make_outputs.h"

#include "render/cli/output_names.h"
#include "render/run/outputs/bmp_output.h"
#include "render/run/outputs/gltf_output.h"
#include "render/run/outputs/html_output.h"
#include "render/run/outputs/named_output.h"
#include "render/run/outputs/png_output.h"
#include "render/run/outputs/pov_output.h"
#include "render/run/outputs/ray_output.h"
#include "render/run/outputs/values_output.h"
#include "render/run/outputs/video_output.h"

namespace {

std::unique_ptr<Output> formatOutput(const RenderOptions& options, const OutputKind& kind,
                                     const std::string& path) {
    const bool numbered = isNumberedOutput(options, kind, path);
    OutputFile file(path, numbered, options.firstFrame, options.lastFrame);
    switch (kind.format) {
    case OutputFormat::Ray:
        return std::make_unique<RayOutput>(std::move(file));
    case OutputFormat::Bmp:
        return std::make_unique<BmpOutput>(std::move(file));
    case OutputFormat::Png:
        return std::make_unique<PngOutput>(std::move(file));
    case OutputFormat::Pov:
        return std::make_unique<PovOutput>(std::move(file));
    case OutputFormat::Gltf:
        return std::make_unique<GltfOutput>(std::move(file), options.sequence && !numbered,
                                            options.firstFrame);
    case OutputFormat::Html:
        return std::make_unique<HtmlOutput>(
            std::move(file), options.sequence && !numbered, options.firstFrame,
            HtmlPageShape{options.width, options.height, options.fps, options.antialias > 1});
    case OutputFormat::Video:
        return std::make_unique<VideoOutput>(
            std::move(file), options.firstFrame, options.lastFrame - options.firstFrame + 1,
            options.width, options.height, options.fps, options.videoFormat, options.videoPreset,
            options.videoCrf);
    case OutputFormat::Values:
        return std::make_unique<ValuesOutput>(std::move(file), options.firstFrame);
    }
    return nullptr;
}

// The row's output, its failures named by its option.
std::unique_ptr<Output> makeOutput(const RenderOptions& options, const OutputKind& kind,
                                   const std::string& path) {
    return std::make_unique<NamedOutput>(kind.option, formatOutput(options, kind, path));
}

}  // namespace

std::vector<std::unique_ptr<Output>> makeOutputs(const RenderOptions& options) {
    std::vector<std::unique_ptr<Output>> outputs;
    for (const auto& [format, path] : options.outputs)
        outputs.push_back(makeOutput(options, outputKind(format), path));
    return outputs;
}
