// Two names meet when, laid over each other at one length, their fixed
// characters agree and their digit runs can hold numbers of the run that agree
// where the runs overlap. The overlap's digits are one number W; each name's
// frame is then linear in W, so each run's frames give an interval of W.
#include "render/sequence/name_patterns.h"

#include "render/sequence/frame_names.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Frame numbers (at most 2147483647) have at most this many digits.
constexpr int kMostDigits = 10;

int64_t powerOfTen(int exponent) {
    int64_t value = 1;
    while (exponent-- > 0)
        value *= 10;
    return value;
}

int64_t floorDivide(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

int64_t ceilDivide(int64_t a, int64_t b) { return -floorDivide(-a, b); }

struct Interval {
    int64_t low;
    int64_t high;
    bool empty() const { return low > high; }
};

Interval intersect(Interval a, Interval b) {
    return {std::max(a.low, b.low), std::min(a.high, b.high)};
}

// The frames whose number takes exactly length digits in the pattern's run:
// the padded width itself, or more digits without a leading zero.
Interval framesOfLength(const NamePattern& pattern, int length) {
    if (pattern.width == 0)
        return {0, 0};
    const Interval digits = length == pattern.width
                                ? Interval{0, powerOfTen(length) - 1}
                                : Interval{powerOfTen(length - 1), powerOfTen(length) - 1};
    return intersect(digits, {pattern.first, pattern.last});
}

std::vector<int> digitLengths(const NamePattern& pattern) {
    if (pattern.width == 0)
        return {0};
    std::vector<int> lengths;
    for (int length = pattern.width; length <= kMostDigits; ++length)
        if (!framesOfLength(pattern, length).empty())
            lengths.push_back(length);
    return lengths;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One name laid out at a digit-run length: each character fixed, or a digit of the number.
struct Layout {
    const NamePattern& pattern;
    int length;  // digits in the run
    size_t size() const { return pattern.prefix.size() + length + pattern.suffix.size(); }
    // The digit index at position i, or -1 where the character is fixed.
    int digitAt(size_t i) const {
        const size_t start = pattern.prefix.size();
        return i >= start && i < start + length ? static_cast<int>(i - start) : -1;
    }
    char fixedAt(size_t i) const {
        return i < pattern.prefix.size() ? pattern.prefix[i]
                                         : pattern.suffix[i - pattern.prefix.size() - length];
    }
};

// The frame as base + W * weight, from the digits fixed by the other name; the
// overlap with the other run takes W.
struct Linear {
    int64_t base = 0;
    int64_t weight = 0;
};

// W's interval for which base + W * weight lies in frames (weight > 0).
Interval windowValues(const Linear& line, Interval frames, int64_t windowLimit) {
    return intersect({ceilDivide(frames.low - line.base, line.weight),
                      floorDivide(frames.high - line.base, line.weight)},
                     {0, windowLimit});
}

std::optional<std::pair<int, int>> meetAt(const Layout& a, const Layout& b) {
    if (a.size() != b.size())
        return std::nullopt;
    std::vector<int> digitsA(a.length, -1), digitsB(b.length, -1);  // -1: in the overlap
    int overlap = 0, overlapEndA = 0, overlapEndB = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int da = a.digitAt(i), db = b.digitAt(i);
        if (da < 0 && db < 0) {
            if (a.fixedAt(i) != b.fixedAt(i))
                return std::nullopt;
        } else if (da >= 0 && db >= 0) {
            ++overlap;
            overlapEndA = da + 1;
            overlapEndB = db + 1;
        } else if (da >= 0) {
            if (!isDigit(b.fixedAt(i)))
                return std::nullopt;
            digitsA[da] = b.fixedAt(i) - '0';
        } else {
            if (!isDigit(a.fixedAt(i)))
                return std::nullopt;
            digitsB[db] = a.fixedAt(i) - '0';
        }
    }
    auto lineOf = [](const std::vector<int>& digits, int overlapEnd) {
        Linear line;
        for (int digit : digits)
            line.base = line.base * 10 + std::max(digit, 0);
        line.weight = powerOfTen(static_cast<int>(digits.size()) - overlapEnd);
        return line;
    };
    const Linear lineA = lineOf(digitsA, overlapEndA), lineB = lineOf(digitsB, overlapEndB);
    const int64_t windowLimit = powerOfTen(overlap) - 1;
    const Interval window =
        intersect(windowValues(lineA, framesOfLength(a.pattern, a.length), windowLimit),
                  windowValues(lineB, framesOfLength(b.pattern, b.length), windowLimit));
    if (window.empty())
        return std::nullopt;
    const int64_t w = window.low;
    const int frameA =
        a.pattern.width ? static_cast<int>(lineA.base + w * lineA.weight) : a.pattern.first;
    const int frameB =
        b.pattern.width ? static_cast<int>(lineB.base + w * lineB.weight) : b.pattern.first;
    return std::pair{frameA, frameB};
}

}  // namespace

NamePattern namePattern(const std::string& name, bool numbered, int first, int last) {
    NamePattern pattern;
    pattern.first = first;
    pattern.last = last;
    size_t start = 0, length = 0;
    if (!numbered || !findFrameNumberField(name, start, length)) {
        pattern.prefix = name;
        return pattern;
    }
    pattern.prefix = name.substr(0, start);
    pattern.suffix = name.substr(start + length);
    // Beyond the digits a frame number can have, a wide run only adds leading zeros.
    const size_t width = length;
    if (width > static_cast<size_t>(kMostDigits))
        pattern.prefix.append(width - kMostDigits, '0');
    pattern.width = static_cast<int>(std::min(width, static_cast<size_t>(kMostDigits)));
    return pattern;
}

std::optional<std::pair<int, int>> sameNameFrames(const NamePattern& a, const NamePattern& b) {
    for (int lengthA : digitLengths(a))
        for (int lengthB : digitLengths(b))
            if (auto frames = meetAt(Layout{a, lengthA}, Layout{b, lengthB}))
                return frames;
    return std::nullopt;
}

std::string nameAt(const NamePattern& pattern, int frame) {
    if (pattern.width == 0)
        return pattern.prefix + pattern.suffix;
    std::string number = std::to_string(frame);
    if (number.size() < static_cast<size_t>(pattern.width))
        number.insert(0, pattern.width - number.size(), '0');
    return pattern.prefix + number + pattern.suffix;
}

std::optional<int> frameOfName(const NamePattern& pattern, const std::string& name) {
    if (pattern.width == 0)
        return name == nameAt(pattern, 0) ? std::optional<int>(pattern.first) : std::nullopt;
    // The name against the pattern at the frame its digits spell.
    NamePattern only{name, 0, "", 0, 0};
    if (auto frames = sameNameFrames(pattern, only))
        return frames->first;
    return std::nullopt;
}
