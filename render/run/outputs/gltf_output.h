// The --gltf output of a run: one static .glb per frame where the name numbers
// its frames with '#' (and for a single pose), else one animated .glb of all the
// frames written, opened before the first frame is drawn and saved once the last
// is. Textures are encoded as PNG once per run: they do not change while it runs.
#pragma once

#include "draw/scene_capture.h"
#include "export/gltf/gltf_scene.h"
#include "render/run/output_file.h"

#include <map>
#include <string>
#include <vector>

// The text naming the program and its version in the files it writes.
std::string generatorText();

class GltfOutput : public FileOutput {
public:
    // animated: one file of every frame from firstFrame on, named as given.
    GltfOutput(OutputFile file, bool animated, int firstFrame);

    FrameNeed need() const override { return FrameNeed::Capture; }

    bool write(const FrameForOutput& frame, std::string& error) override {
        return addFrame(frame.frame, *frame.capture, error);
    }

    // Takes the frame's capture: writes its own file, or keeps it for the
    // animated one. False, with the reason in error, when a file failed.
    bool addFrame(int frame, const SceneCapture& capture, std::string& error);

    // Writes the animated file, when there is one, after the last frame. False,
    // with the reason in error, when it cannot be written.
    bool finish(std::string& error) override;

protected:
    // Saves the model of frame's file (of the animated file: its first frame) to
    // fileName through writer; here as the .glb.
    virtual bool save(SafeFileWriter& writer, const std::string& fileName, int frame,
                      tinygltf::Model& model, std::string& error);

private:
    // The file of frame, or the animated one (frame is its first), of these frames.
    bool write(int frame, GltfFrameRecord frames, std::string& error);

    // The slot's image as OpenGL takes it, encoded as PNG on its first use in the run.
    GltfTextureImage textureImage(int slot);

    struct EncodedTexture {
        bool tried = false;
        std::vector<unsigned char> png;  // empty: the slot is unusable
        std::string name;
    };

    bool animated = false;
    int firstFrame;
    GltfFrameRecord frames;  // of the animated file, from firstFrame
    std::map<int, EncodedTexture> textures;
};
