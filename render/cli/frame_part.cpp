// Part numbers and the frames they stand for.
#include "render/cli/frame_part.h"

#include "render/cli/argument_numbers.h"

#include <cstdint>

bool readFramePart(const std::string& text, FramePart& part, std::string& error) {
    int index = 0, count = 0;
    if (!readIntegerPair(text, '/', "I/P (part I of P, counted from 0)", index, count, error))
        return false;
    if (count < 1) {
        error = text + ": a sequence is split into at least 1 part";
        return false;
    }
    if (index < 0 || index >= count) {
        error = text + ": the part must be within 0.." + std::to_string(count - 1);
        return false;
    }
    part = {index, count};
    return true;
}

void framesOfPart(const FramePart& part, int frameCount, int& first, int& last) {
    // 64 bits: I*N overflows int for large sequences split into many parts.
    const int64_t frames = frameCount;
    first = static_cast<int>(part.index * frames / part.count);
    last = static_cast<int>((part.index + 1) * frames / part.count) - 1;
}
