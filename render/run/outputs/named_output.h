// An output whose failures name the option that asked for it ("--pov: cannot
// write ..."), so that a run of several outputs says which one failed.
#pragma once

#include "render/run/output.h"

#include <memory>
#include <string>

class NamedOutput : public Output {
public:
    // option: as on the command line ("--pov").
    NamedOutput(std::string option, std::unique_ptr<Output> output);

    FrameNeed need() const override { return output->need(); }
    bool wantsPng() const override { return output->wantsPng(); }
    bool open(std::string& error) override { return named(output->open(error), error); }
    bool start(std::string& error) override { return named(output->start(error), error); }
    bool write(const FrameForOutput& frame, std::string& error) override {
        return named(output->write(frame, error), error);
    }
    bool commitFrame(std::string& error) override {
        return named(output->commitFrame(error), error);
    }
    bool finish(std::string& error) override { return named(output->finish(error), error); }
    void abandon() override { output->abandon(); }

private:
    // ok as it is; a failure's message led by the option.
    bool named(bool ok, std::string& error) const;

    std::string option;
    std::unique_ptr<Output> output;
};
