// --ray: the ray scene file of each frame, recorded by the ray scene export
// while the frame is drawn.
#pragma once

#include "render/run/output_file.h"

class RayOutput : public FileOutput {
public:
    explicit RayOutput(OutputFile file) : FileOutput(std::move(file)) {}

    FrameNeed need() const override { return FrameNeed::RayScene; }
    bool start(std::string* error) override;
    bool beforeDraw(int frame, std::string* error) override;
    bool take(const FrameGiven& frame, std::string* error) override;
    void abandon() override;

private:
    bool exporting = false;  // between beforeDraw and take
};
