// --png: each frame's picture as an 8-bit RGB PNG file.
#pragma once

#include "render/run/output.h"
#include "render/run/output_file.h"

class PngOutput : public Output {
public:
    explicit PngOutput(OutputFile file) : file(std::move(file)) {}

    FrameNeed need() const override { return FrameNeed::Picture; }
    bool open(std::string* error) override { return file.open(error); }
    bool take(const FrameGiven& frame, std::string* error) override;
    void abandon() override { file.abandon(); }

private:
    OutputFile file;
};
