// --pov: each frame's scene for POV-Ray, with copies of its textures beside it.
#pragma once

#include "export/pov/pov_file.h"
#include "render/run/output.h"
#include "render/run/output_file.h"

#include <memory>

class PovOutput : public Output {
public:
    explicit PovOutput(OutputFile file) : file(std::move(file)) {}

    FrameNeed need() const override { return FrameNeed::Capture; }
    bool open(std::string* error) override { return file.open(error); }
    bool start(std::string* error) override;
    bool take(const FrameGiven& frame, std::string* error) override;
    void abandon() override { file.abandon(); }

private:
    OutputFile file;
    std::unique_ptr<PovSceneFiles> scenes;  // from start(), once the textures are loaded
};
