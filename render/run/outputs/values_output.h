// --values: one CSV row per frame of the run, put in place once the frames are.
#pragma once

#include "render/run/output_file.h"

#include <memory>

class ValuesOutput : public FileOutput {
public:
    ValuesOutput(OutputFile file, int firstFrame)
        : FileOutput(std::move(file)), firstFrame(firstFrame) {}

    FrameNeed need() const override { return FrameNeed::Values; }
    bool write(const FrameForOutput& frame, std::string& error) override;
    bool finish(std::string& error) override;
    void abandon() override;

private:
    int firstFrame;
    std::unique_ptr<SafeFileWriter> writer;  // from the first frame on
};
