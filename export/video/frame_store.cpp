// Each frame as its compressed length (8 bytes, as this process writes them)
// followed by zlib's compressed bytes, in a file unlinked once made.
#include "export/video/frame_store.h"

#include "common/write_all.h"

#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// An unnamed file: made in TMPDIR (or /tmp) and unlinked at once, so that
// nothing is left behind however the run ends.
FILE* unnamedTemporary(std::string* folder) {
    const char* tmpdir = std::getenv("TMPDIR");
    *folder = tmpdir && *tmpdir ? tmpdir : "/tmp";
    std::string pattern = *folder + "/modeler-frames-XXXXXX";
    const int fd = mkstemp(&pattern[0]);
    if (fd < 0)
        return nullptr;
    unlink(pattern.c_str());
    FILE* file = fdopen(fd, "w+b");
    if (!file) {
        const int reason = errno;
        close(fd);
        errno = reason;
    }
    return file;
}

bool failWith(const std::string& what, std::string& error) {
    error = what;
    return false;
}

}  // namespace

FrameStore::~FrameStore() {
    if (file)
        std::fclose(file);
}

bool FrameStore::open(size_t bytes, const std::string& what, std::string& error) {
    frameBytes = bytes;
    purpose = what;
    packed.resize(compressBound(static_cast<uLong>(frameBytes)));
    std::string folder;
    file = unnamedTemporary(&folder);
    if (!file)
        return failWith("cannot keep " + purpose + " in " + folder + ": " + std::strerror(errno),
                        error);
    return true;
}

bool FrameStore::keep(const uint8_t* frame, std::string& error) {
    uLongf length = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &length, frame, static_cast<uLong>(frameBytes), Z_BEST_SPEED) !=
        Z_OK)
        return failWith("not enough memory to keep " + purpose, error);
    const uint64_t size = length;
    errno = 0;
    std::string reason;
    if (!writeAll(file, &size, sizeof size, reason) || !writeAll(file, packed.data(), length, reason))
        return failWith("cannot keep " + purpose + ": " + std::strerror(errno != 0 ? errno : EIO),
                        error);
    stored += static_cast<int64_t>(sizeof size + length);
    return true;
}

bool FrameStore::rewind(std::string& error) {
    if (std::fflush(file) != 0 || fseeko(file, 0, SEEK_SET) != 0)
        return failWith("cannot read back " + purpose + ": " + std::strerror(errno), error);
    return true;
}

bool FrameStore::readNext(uint8_t* frame, std::string& error) {
    uint64_t size = 0;
    if (std::fread(&size, sizeof size, 1, file) != 1 || size > packed.size() ||
        std::fread(packed.data(), 1, size, file) != size)
        return failWith("cannot read back " + purpose + ": the temporary file ends early", error);
    uLongf length = static_cast<uLongf>(frameBytes);
    if (uncompress(frame, &length, packed.data(), static_cast<uLong>(size)) != Z_OK ||
        length != frameBytes)
        return failWith("cannot read back " + purpose + ": the temporary file is damaged", error);
    return true;
}
