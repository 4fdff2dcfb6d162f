// OpenGL's error flags after a run's draws. Out of memory fails the picture that
// needed the memory; every other error is named on standard error the first time
// the run meets it and remembered, so that a strict run can fail on it.
#pragma once

#include <vector>

// The record of one run's OpenGL errors, owned by what draws the run's frames.
class GlErrorLog {
public:
    // Reads and clears OpenGL's error flags after the draws of frame. Each error
    // other than out of memory is named on standard error the first time this log
    // meets it. True when one of the flags was GL_OUT_OF_MEMORY.
    bool readErrors(int frame);

    // Whether this log has met any OpenGL error other than out of memory.
    bool anySeen() const { return !seen.empty(); }

private:
    // Reports code unless this log has met it before.
    void note(unsigned code, int frame);

    std::vector<unsigned> seen;  // error codes, in the order first met
};
