// One file, one output: every output of a run is checked against every other
// before anything is written, by the file each would reach at any frame of the
// run: the same name spelled another way (relative, absolute, "..", symbolic
// links) or an existing file under two names (hard links). A character device
// such as /dev/null may take several outputs.
#pragma once

#include <string>
#include <vector>

struct OutputPath {
    const char* option;  // the option that names it: "--bmp"
    std::string path;    // as given; "-" is standard output; empty: not written
    bool binary;         // not written to a terminal
    bool wholeRun = false;  // one file for all frames: a '#' in its name stays a '#'
};

struct OutputFrames {
    bool numbered;  // a sequence: the last run of '#' in a file name is the frame number
    int first;      // the frames written
    int last;
};

// False, with the reason in error naming both outputs (and their frames), when
// two of the outputs would reach one file, when standard output is named twice,
// or when a binary output goes to standard output that is a terminal.
bool checkOutputPaths(const std::vector<OutputPath>& outputs, const OutputFrames& frames,
                      std::string& error);
