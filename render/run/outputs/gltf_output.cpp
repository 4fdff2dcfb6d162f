// The glTF files of a run: the frames collected or written, the textures'
// PNG images made once from the pixels the program uploads.
#include "render/run/outputs/gltf_output.h"

#include "common/safe_file_writer.h"
#include "common/write_all.h"
#include "draw/primitives.h"
#include "export/gltf/gltf_scene.h"
#include "image/png_encoder.h"
#include "lamp/room.h"
#include "lamp/textures.h"

#include <memory>
#include <new>
#include <utility>

namespace {

std::string generatorText() {
#ifdef MODELER_VERSION
    return "modeler-render " MODELER_VERSION;
#else
    return "modeler-render";
#endif
}

// The .glb bytes written to fileName through its writer (a temporary for a plain
// file), so that a failed save leaves an earlier file as it was.
bool saveGlb(SafeFileWriter& writer, const std::string& fileName,
             const std::vector<unsigned char>& glb, std::string* error) {
    FILE* file = writer.stream();
    if (!file) {
        *error = "cannot write " + fileName + ": " + writer.error();
        return false;
    }
    std::string reason;
    if (!writeAll(file, glb.data(), glb.size(), &reason)) {
        *error = "cannot write " + fileName + ": " + reason;
        return false;
    }
    if (!writer.commit()) {
        *error = "cannot write " + fileName + ": " + writer.error();
        return false;
    }
    return true;
}

}  // namespace

GltfOutput::GltfOutput(OutputFile runFile, bool animatedFile, int first)
    : FileOutput(std::move(runFile)), animated(animatedFile), firstFrame(first) {}

bool GltfOutput::write(int frame, std::vector<SceneCapture> captures, std::string* error) {
    const std::string fileName = file.nameAt(frame);
    GltfSceneInput input;
    input.frames = std::move(captures);
    input.firstFrame = frame;
    input.tessellation = {quadricSlicesForQuality(), coneDivisionsForQuality()};
    input.texture = [this](int slot) { return textureImage(slot); };
    input.generator = generatorText();
    input.spotReach = roomReach;
    const std::unique_ptr<SafeFileWriter> writer = file.writerFor(frame);
    std::vector<unsigned char> glb;
    std::string reason;
    if (!buildGlb(input, glb, &reason)) {
        *error = "cannot write " + fileName + ": " + reason;
        return false;
    }
    return saveGlb(*writer, fileName, glb, error);
}

GltfTextureImage GltfOutput::textureImage(int slot) {
    EncodedTexture& encoded = textures[slot];
    if (!encoded.tried) {
        encoded.tried = true;
        const TextureSlot& texture = textureSlot(TextureId(slot));
        const std::string name = texture.fileName ? texture.fileName : "";
        encoded.name = name.substr(0, name.rfind('.'));
        // OpenGL takes the first upload side squared pixels, in rows of the upload side.
        std::string ignored;
        if (texture.usable && texture.pixels &&
            !encodePng(texture.pixels, texture.uploadSide, texture.uploadSide, encoded.png,
                       &ignored))
            encoded.png.clear();  // drawn untextured in the file, as memory ran out
    }
    return {encoded.png.empty() ? nullptr : &encoded.png, encoded.name};
}

bool GltfOutput::addFrame(int frame, const SceneCapture& capture, std::string* error) {
    if (animated) {
        try {
            frames.push_back(capture);
        } catch (const std::bad_alloc&) {
            *error = "not enough memory to keep frame " + std::to_string(frame) +
                     " for the animated file " + file.nameAt(frame);
            return false;
        }
        return true;
    }
    return write(frame, {capture}, error);
}

bool GltfOutput::finish(std::string* error) {
    if (!animated)
        return true;
    return write(firstFrame, std::move(frames), error);
}
