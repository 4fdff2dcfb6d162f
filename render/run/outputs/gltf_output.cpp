// The glTF files of a run: the frames collected or written, the textures'
// PNG images made once from the pixels the program uploads.
#include "render/run/outputs/gltf_output.h"

#include "common/safe_file_writer.h"
#include "common/save_commit.h"
#include "draw/primitives.h"
#include "export/gltf/glb_writer.h"
#include "export/gltf/gltf_scene.h"
#include "image/png_encoder.h"
#include "lamp/room.h"
#include "lamp/textures.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <ostream>
#include <streambuf>
#include <utility>

namespace {

// Writes to a C stream: the .glb goes to the file as it is made, without a
// copy of the whole file in memory.
class CFileBuffer : public std::streambuf {
public:
    explicit CFileBuffer(FILE* target) : file(target) {}

protected:
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        return std::streamsize(std::fwrite(data, 1, size_t(size), file));
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        return std::fputc(c, file) == EOF ? traits_type::eof() : c;
    }

private:
    FILE* file;
};

// The model's .glb bytes written to fileName through its writer (a temporary
// for a plain file), so that a failed save leaves an earlier file as it was.
bool saveGlb(SafeFileWriter& writer, const std::string& fileName, tinygltf::Model& model,
             std::string& error) {
    FILE* file = writer.stream();
    std::string reason;
    if (!writer.opened(reason)) {
        error = "cannot write " + fileName + ": " + reason;
        return false;
    }
    CFileBuffer buffer(file);
    std::ostream stream(&buffer);
    errno = 0;
    bool written = false;
    try {
        written = writeGlb(model, stream, reason);
    } catch (const std::bad_alloc&) {
        reason = "not enough memory for the glTF scene";
    }
    if (!written) {
        error = "cannot write " + fileName + ": " + reason;
        return false;
    }
    if (!stream || std::ferror(file)) {
        error = "cannot write " + fileName + ": " +
                 (errno ? std::strerror(errno) : "could not write the file");
        return false;
    }
    return commitSave(writer, fileName, error);
}

} // namespace

std::string generatorText() {
#ifdef MODELER_VERSION
    return "modeler-render " MODELER_VERSION;
#else
    return "modeler-render";
#endif
}

GltfOutput::GltfOutput(OutputFile runFile, bool animatedFile, int first)
    : FileOutput(std::move(runFile)), animated(animatedFile), firstFrame(first) {}

bool GltfOutput::write(int frame, GltfFrameRecord captures, std::string& error) {
    const std::string fileName = file.nameAt(frame);
    GltfSceneInput input;
    input.frames = std::move(captures);
    input.firstFrame = frame;
    input.tessellation = {quadricSlicesForQuality(), coneDivisionsForQuality()};
    input.texture = [this](int slot) { return textureImage(slot); };
    input.generator = generatorText();
    input.spotReach = roomReach;
    SafeFileWriter& writer = file.frameWriter(frame);
    tinygltf::Model model;
    std::string reason;
    if (!buildGltfModel(input, model, reason)) {
        error = "cannot write " + fileName + ": " + reason;
        return false;
    }
    return save(writer, fileName, frame, model, error);
}

bool GltfOutput::save(SafeFileWriter& writer, const std::string& fileName, int /*frame*/,
                      tinygltf::Model& model, std::string& error) {
    return saveGlb(writer, fileName, model, error);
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
            !encodePng(texture.pixels, texture.uploadSide, texture.uploadSide, encoded.png, ignored))
            encoded.png.clear();  // drawn untextured in the file, as memory ran out
    }
    return {encoded.png.empty() ? nullptr : &encoded.png, encoded.name};
}

bool GltfOutput::addFrame(int frame, const SceneCapture& capture, std::string& error) {
    if (animated) {
        std::string reason;
        try {
            if (frames.add(capture, reason))
                return true;
            error = "cannot keep frame " + std::to_string(frame) + " for the animated file " +
                     file.nameAt(frame) + ": " + reason;
        } catch (const std::bad_alloc&) {
            error = "not enough memory to keep frame " + std::to_string(frame) +
                     " for the animated file " + file.nameAt(frame);
        }
        return false;
    }
    GltfFrameRecord pose;
    std::string reason;
    try {
        pose.add(capture, reason);
    } catch (const std::bad_alloc&) {
        error = "cannot write " + file.nameAt(frame) + ": not enough memory";
        return false;
    }
    return write(frame, std::move(pose), error);
}

bool GltfOutput::finish(std::string& error) {
    if (!animated)
        return true;
    // Held like a frame's file, and put in place at once: the run's frames are all in it.
    return write(firstFrame, std::move(frames), error) && file.placeFrame(error);
}
