// Test support: when a video shows its frames, as ffprobe decodes them (edit
// lists and fragments applied), checked against frame k at k / fps from 0, or
// for a GIF at the nearest hundredth of a second.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Every frame's presentation time in seconds, in the order shown; a time that
// is not a number (N/A) reads as NaN. Empty when ffprobe cannot read the file.
inline std::vector<double> framePresentationTimes(const std::string& path) {
    const std::string command =
        "ffprobe -v error -show_entries frame=pts_time -of default=nw=1:nk=1 '" + path + "'";
    std::vector<double> times;
    FILE* output = popen(command.c_str(), "r");
    if (!output)
        return times;
    char line[128];
    while (std::fgets(line, sizeof line, output)) {
        char* end = nullptr;
        const double time = std::strtod(line, &end);
        times.push_back(end != line && (*end == '\n' || *end == '\0') ? time : NAN);
    }
    if (pclose(output) != 0)
        times.clear();
    return times;
}

// ffprobe prints microseconds; a frame early or late by any part of a frame fails.
// A container may count time in coarser steps (WebM in milliseconds): step is
// then the most a time may be off by.
inline void expectEveryFrameAtItsTime(const std::string& path, int frames, double fps,
                                      double step = 1e-6) {
    const std::vector<double> times = framePresentationTimes(path);
    ASSERT_EQ(times.size(), static_cast<size_t>(frames)) << path;
    for (int k = 0; k < frames; ++k)
        EXPECT_NEAR(times[k], k / fps, step) << path << ": frame " << k << " at " << fps << " fps";
}

// A GIF counts in hundredths of a second: frame k starts at round(100 k / fps)
// of them, so that no error adds up, and the video lasts round(100 frames / fps).
inline void expectGifFramesAtTheirHundredths(const std::string& path, int frames, double fps) {
    const std::vector<double> times = framePresentationTimes(path);
    ASSERT_EQ(times.size(), static_cast<size_t>(frames)) << path;
    for (int k = 0; k < frames; ++k)
        EXPECT_NEAR(times[k], std::round(100 * k / fps) / 100, 1e-6)
            << path << ": frame " << k << " at " << fps << " fps";
    const std::string command =
        "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'";
    FILE* output = popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    double duration = -1;
    EXPECT_EQ(std::fscanf(output, "%lf", &duration), 1);
    pclose(output);
    EXPECT_NEAR(duration, std::round(100 * frames / fps) / 100, 1e-6) << path << " at " << fps;
}
