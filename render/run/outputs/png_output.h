// --png: each frame's picture as an 8-bit RGB PNG file.
#pragma once

#include "render/run/output_file.h"

class PngOutput : public FileOutput {
public:
    explicit PngOutput(OutputFile file) : FileOutput(std::move(file)) {}

    FrameNeed need() const override { return FrameNeed::Picture; }
    bool wantsPng() const override { return true; }
    bool write(const FrameForOutput& frame, std::string& error) override;
};
