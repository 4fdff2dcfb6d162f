// Progress of a sequence on standard error: a bar redrawn in place on a
// terminal, one plain line per frame otherwise (a log, a pipe, a job runner).
#pragma once

#include <cstdio>

class Progress {
public:
    // total frames to write; a disabled report prints nothing.
    Progress(int total, bool enabled, FILE* stream = stderr);

    // Frame number frame was written (the done-th of total).
    void frameWritten(int frame);
    // Ends the bar's line; call once after the last frame or a failure.
    void finish();

private:
    FILE* stream;
    int total;
    int done = 0;
    bool enabled;
    bool terminal;
    bool barShown = false;
};
