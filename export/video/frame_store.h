// Frames of one size kept in order until they are read back in that order, in
// an unnamed temporary file (in TMPDIR, or /tmp) that goes when the store does.
// Each frame is compressed on its own with zlib's deflate at its fastest level:
// the renderer's frames, with their even walls and shading, shrink to a ninth
// of their bytes or less, where kept raw they filled the folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class FrameStore {
public:
    FrameStore() = default;
    ~FrameStore();

    FrameStore(const FrameStore&) = delete;
    FrameStore& operator=(const FrameStore&) = delete;

    // For frames of frameBytes bytes each; what the frames are for names them in
    // messages ("the frames for the GIF's palette"). False, with the reason in
    // error, when no temporary file can be made.
    bool open(size_t frameBytes, const std::string& purpose, std::string& error);

    // Adds a frame of frameBytes bytes after the others. False, with the reason
    // in error, when memory or the temporary file cannot take it.
    bool keep(const uint8_t* frame, std::string& error);

    // After the last frame kept: reading starts again at the first. False, with
    // the reason in error, when the temporary file cannot be read again.
    bool rewind(std::string& error);

    // The next frame kept into frame (frameBytes bytes). False, with the reason
    // in error, when the temporary file ends early or is damaged.
    bool readNext(uint8_t* frame, std::string& error);

    // The bytes the file holds.
    int64_t storedBytes() const { return stored; }

private:
    FILE* file = nullptr;
    size_t frameBytes = 0;
    std::string purpose;
    std::vector<uint8_t> packed;  // one frame compressed, and room for the worst case
    int64_t stored = 0;
};
