// The glTF files of a run: the frames collected or written, the textures'
// PNG images made once from the pixels the program uploads.
#include "render/gltf_output.h"

#include "common/safe_file_writer.h"
#include "draw/primitives.h"
#include "image/png_encoder.h"
#include "lamp/room.h"
#include "lamp/textures.h"
#include "render/gltf_scene.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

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
    errno = 0;
    if (std::fwrite(glb.data(), 1, glb.size(), file) != glb.size()) {
        *error = "cannot write " + fileName + ": " +
                 (errno ? std::strerror(errno) : "could not write the file");
        return false;
    }
    if (!writer.commit()) {
        *error = "cannot write " + fileName + ": " + writer.error();
        return false;
    }
    return true;
}

} // namespace

GltfOutput::GltfOutput(const RenderOptions& runOptions)
    : options(runOptions), animated(gltfIsAnimated(runOptions)), file(gltfRunOutputOf(runOptions)) {
}

bool GltfOutput::open(std::string* error) { return file.open(error); }

bool GltfOutput::write(const std::string& fileName, std::vector<SceneCapture> captures,
                       int firstFrame, std::string* error) {
    GltfSceneInput input;
    input.frames = std::move(captures);
    input.firstFrame = firstFrame;
    input.tessellation = {quadricSlicesForQuality(), coneDivisionsForQuality()};
    input.texture = [this](int slot) { return textureImage(slot); };
    input.generator = generatorText();
    input.spotReach = roomReach;
    const std::unique_ptr<SafeFileWriter> writer = file.writerFor(fileName);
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
            !encodePng(texture.pixels, texture.uploadSide, texture.uploadSide, encoded.png, &ignored))
            encoded.png.clear();  // drawn untextured in the file, as memory ran out
    }
    return {encoded.png.empty() ? nullptr : &encoded.png, encoded.name};
}

bool GltfOutput::addFrame(int frame, const SceneCapture& capture, std::string* error) {
    if (!active())
        return true;
    if (animated) {
        try {
            frames.push_back(capture);
        } catch (const std::bad_alloc&) {
            *error = "not enough memory to keep frame " + std::to_string(frame) +
                     " for the animated file " + options.gltfPath;
            return false;
        }
        return true;
    }
    return write(gltfFileName(options, frame), {capture}, frame, error);
}

bool GltfOutput::finish(std::string* error) {
    if (!active() || !animated)
        return true;
    return write(options.gltfPath, std::move(frames), options.firstFrame, error);
}
