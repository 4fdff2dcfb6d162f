// --bmp: each frame's picture as a 24-bit BMP file.
#pragma once

#include "render/run/output.h"
#include "render/run/output_file.h"

class BmpOutput : public Output {
public:
    explicit BmpOutput(OutputFile file) : file(std::move(file)) {}

    FrameNeed need() const override { return FrameNeed::Picture; }
    bool open(std::string* error) override { return file.open(error); }
    bool take(const FrameGiven& frame, std::string* error) override;
    void abandon() override { file.abandon(); }

private:
    OutputFile file;
};
