// --pov: each frame's scene for POV-Ray, with copies of its textures beside it.
#pragma once

#include "export/pov/pov_file.h"
#include "render/run/output_file.h"

#include <memory>

class PovOutput : public FileOutput {
public:
    explicit PovOutput(OutputFile file) : FileOutput(std::move(file)) {}

    FrameNeed need() const override { return FrameNeed::Capture; }
    bool start(std::string& error) override;
    bool write(const FrameForOutput& frame, std::string& error) override;
    bool commitFrame(std::string& error) override;
    // The texture copies of a scene not put in place go with it.
    void abandon() override;

private:
    std::unique_ptr<PovSceneFiles> scenes;  // from start(), once the textures are loaded
    bool sceneHeld = false;                 // a scene taken and not yet put in place
};
