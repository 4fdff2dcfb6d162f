// --values: one CSV row per frame of the run, put in place once the frames are.
#pragma once

#include "render/run/output.h"
#include "render/run/output_file.h"

#include <memory>

class ValuesOutput : public Output {
public:
    ValuesOutput(OutputFile file, int firstFrame) : file(std::move(file)), firstFrame(firstFrame) {}

    FrameNeed need() const override { return FrameNeed::Values; }
    bool open(std::string* error) override { return file.open(error); }
    bool take(const FrameGiven& frame, std::string* error) override;
    bool finish(std::string* error) override;
    void abandon() override;

private:
    OutputFile file;
    int firstFrame;
    std::unique_ptr<SafeFileWriter> writer;  // from the first frame on
};
