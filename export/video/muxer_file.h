// The caller's FILE as libavformat's output: written whole, gone back over
// where it is a plain file (for an index or a length written at the end), with
// the video's offsets counted from where it starts in the file (standard output
// may hold something before it).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct AVIOContext;

class MuxerFile {
public:
    MuxerFile() = default;
    ~MuxerFile();

    MuxerFile(const MuxerFile&) = delete;
    MuxerFile& operator=(const MuxerFile&) = delete;

    // Over file, which the caller keeps open. False, with the reason in
    // error, when there is not memory enough.
    bool open(FILE* file, std::string& error);

    // For the muxer's pb, still this object's.
    AVIOContext* context() const { return io; }

    // Whether the muxer may seek: a plain file not opened for appending.
    bool seekable() const { return canSeek; }

    // Whether a write to the file failed (the muxer was told why).
    bool writeFailed() const { return failed; }

    // Writes what the buffer holds; FFmpeg's error of any write that failed
    // (negative), else 0.
    int flush();

    // From now on nothing reaches the file: what the muxer still writes (the end
    // of a video given up) goes nowhere, and it cannot seek.
    void discard() { discarding = true; }

private:
    static int writeBytes(void* opaque, uint8_t* data, int size);
    static int64_t seekFile(void* opaque, int64_t offset, int whence);

    FILE* file = nullptr;
    int64_t start = 0;  // where the video begins in a seekable file
    bool canSeek = false;
    bool failed = false;
    bool discarding = false;
    AVIOContext* io = nullptr;
};
