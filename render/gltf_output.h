// The --gltf output of a run: one static .glb per frame where the name numbers
// its frames with '#' (and for a single pose), else one animated .glb of all the
// frames written, opened before the first frame is drawn and saved once the last
// is. Textures are encoded as PNG once per run: they do not change while it runs.
#pragma once

#include "draw/scene_capture.h"
#include "render/gltf_scene.h"
#include "render/render_options.h"
#include "render/run_outputs.h"

#include <map>
#include <string>
#include <vector>

class GltfOutput {
public:
    explicit GltfOutput(const RenderOptions& options);

    bool active() const { return !options.gltfPath.empty(); }

    // Before the first frame is drawn: opens the one file (an animated file or a
    // pose's), or shows that the numbered files' folder takes one. False, with
    // the reason in *error, when it cannot be written.
    bool open(std::string* error);

    // Takes the frame's capture: writes its own file, or keeps it for the
    // animated one. False, with the reason in *error, when a file failed.
    bool addFrame(int frame, const SceneCapture& capture, std::string* error);

    // Writes the animated file, when there is one, after the last frame.
    bool finish(std::string* error);

private:
    bool write(const std::string& fileName, GltfFrameRecord frames, int firstFrame,
               std::string* error);

    // The slot's image as OpenGL takes it, encoded as PNG on its first use in the run.
    GltfTextureImage textureImage(int slot);

    struct EncodedTexture {
        bool tried = false;
        std::vector<unsigned char> png;  // empty: the slot is unusable
        std::string name;
    };

    RenderOptions options;  // a copy: the output may outlive the caller's
    bool animated = false;
    RunOutput file;
    GltfFrameRecord frames;  // of the animated file, from options.firstFrame
    std::map<int, EncodedTexture> textures;
};
