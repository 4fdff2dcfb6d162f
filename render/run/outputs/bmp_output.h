// --bmp: each frame's picture as a 24-bit BMP file.
#pragma once

#include "render/run/output_file.h"

class BmpOutput : public FileOutput {
public:
    explicit BmpOutput(OutputFile file) : FileOutput(std::move(file)) {}

    FrameNeed need() const override { return FrameNeed::Picture; }
    bool write(const FrameForOutput& frame, std::string& error) override;
};
