// The POV-Ray scenes of a run, told the lamp scene's loaded textures.
#include "render/run/outputs/pov_output.h"

#include "render/run/scene_textures.h"

bool PovOutput::start(std::string&) {
    scenes = std::make_unique<PovSceneFiles>(povTextureSources());
    return true;
}

bool PovOutput::write(const FrameForOutput& frame, std::string& error) {
    sceneHeld = true;
    return scenes->write(file.frameWriter(frame.frame), file.nameAt(frame.frame), *frame.capture,
                         error);
}

bool PovOutput::commitFrame(std::string& error) {
    if (!FileOutput::commitFrame(error))
        return false;
    sceneHeld = false;
    return true;
}

void PovOutput::abandon() {
    if (scenes && sceneHeld)
        scenes->removeLastCopies();
    sceneHeld = false;
    FileOutput::abandon();
}
