// Parts of a sequence for a render farm: part I of P is frames I*N/P to
// (I+1)*N/P - 1 in integer arithmetic, so the parts cover every frame once.
#pragma once

#include <string>

struct FramePart {
    int index = 0;  // 0..count-1
    int count = 1;  // parts, at least 1
};

// Reads "I/P"; false, with the reason in error, when it is not two whole
// numbers with P >= 1 and 0 <= I < P.
bool readFramePart(const std::string& text, FramePart& part, std::string& error);

// The frames of part of a frameCount-frame sequence: first..last, empty
// (last < first) when there are more parts than frames.
void framesOfPart(const FramePart& part, int frameCount, int& first, int& last);
