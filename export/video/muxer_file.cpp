// An AVIOContext whose writes and seeks go to the FILE.
#include "export/video/muxer_file.h"

#include "common/write_all.h"
#include "export/video/ffmpeg_failure.h"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr int kIoBufferSize = 1 << 16;

// A plain file that is not opened for appending, where the muxer can go back
// to write the index; -1 for anything else (a pipe, a terminal, a device).
off_t seekableStart(FILE* file) {
    struct stat info {};
    const int flags = fcntl(fileno(file), F_GETFL);
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || flags < 0 ||
        (flags & O_APPEND))
        return -1;
    return ftello(file);
}

}  // namespace

MuxerFile::~MuxerFile() {
    if (io) {
        av_freep(&io->buffer);
        avio_context_free(&io);
    }
}

bool MuxerFile::open(FILE* target, std::string& error) {
    file = target;
    start = seekableStart(file);
    canSeek = start >= 0;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    if (!buffer)
        return ffmpegFailure("not enough memory for the video output", 0, error);
    io = avio_alloc_context(buffer, kIoBufferSize, 1, this, nullptr, writeBytes,
                            canSeek ? seekFile : nullptr);
    if (!io) {
        av_free(buffer);
        return ffmpegFailure("not enough memory for the video output", 0, error);
    }
    io->seekable = canSeek ? AVIO_SEEKABLE_NORMAL : 0;
    return true;
}

int MuxerFile::flush() {
    avio_flush(io);
    return io->error;
}

int MuxerFile::writeBytes(void* opaque, uint8_t* data, int size) {
    auto* self = static_cast<MuxerFile*>(opaque);
    if (self->discarding)
        return size;
    std::string reason;
    if (!writeAll(self->file, data, static_cast<size_t>(size), reason)) {
        self->failed = true;
        // The reason (a full disk, a file too large) is what the user needs to hear.
        return AVERROR(errno != 0 ? errno : EIO);
    }
    return size;
}

int64_t MuxerFile::seekFile(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<MuxerFile*>(opaque);
    if (self->discarding)
        return AVERROR(ESPIPE);
    if (whence & AVSEEK_SIZE) {
        struct stat info {};
        if (std::fflush(self->file) != 0 || fstat(fileno(self->file), &info) != 0)
            return AVERROR(errno != 0 ? errno : EIO);
        return info.st_size - self->start;
    }
    whence &= ~AVSEEK_FORCE;
    if (whence == SEEK_SET)
        offset += self->start;
    if (fseeko(self->file, offset, whence) != 0)
        return AVERROR(errno);
    return ftello(self->file) - self->start;
}
