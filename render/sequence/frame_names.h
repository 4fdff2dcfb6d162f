// Output names of a sequence: a run of '#' in the file name stands for the
// frame number (hop-####.ray is hop-0000.ray, hop-0001.ray, ...).
#pragma once

#include <string>

// Whether the file-name part of path (after its last '/') holds a run of '#'.
bool hasFrameNumberField(const std::string& path);

// Where that run is: its first '#' and its length; false when there is none.
bool findFrameNumberField(const std::string& path, size_t& start, size_t& length);

// path with the last run of '#' in its file-name part replaced by frame,
// zero-padded to the run's length (a wider number is written in full);
// path unchanged when it holds no such run.
std::string frameFileName(const std::string& path, int frame);
