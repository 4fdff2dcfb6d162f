// --ray: the ray scene file of each frame, as the ray scene export recorded it
// while the frame was drawn.
#pragma once

#include "render/run/output_file.h"

class RayOutput : public FileOutput {
public:
    explicit RayOutput(OutputFile file) : FileOutput(std::move(file)) {}

    FrameNeed need() const override { return FrameNeed::RayScene; }
    bool start(std::string& error) override;
    bool write(const FrameForOutput& frame, std::string& error) override;
};
