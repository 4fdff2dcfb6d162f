// Whether two numbered file names can be one name: a name is a prefix, the
// frame number zero-padded to a width, and a suffix, for the frames of a run.
// Pure arithmetic on the digits, whatever the number of frames.
#pragma once

#include <optional>
#include <string>
#include <utility>

struct NamePattern {
    std::string prefix;
    int width = 0;  // digits the frame number is padded to; 0: a fixed name, prefix + suffix
    std::string suffix;
    int first = 0;  // the frames the name is made for, 0 <= first <= last
    int last = 0;
};

// The pattern of a file name (no folder) whose last run of '#' is the frame number
// when numbered is true; a fixed name otherwise.
NamePattern namePattern(const std::string& name, bool numbered, int first, int last);

// A frame of a and a frame of b that give the same name, if any do (the frame
// of a fixed name is its pattern's first).
std::optional<std::pair<int, int>> sameNameFrames(const NamePattern& a, const NamePattern& b);

// The name of a pattern at frame (a fixed name whatever the frame).
std::string nameAt(const NamePattern& pattern, int frame);

// The frame a name is made for by the pattern, if it is one of its names.
std::optional<int> frameOfName(const NamePattern& pattern, const std::string& name);
