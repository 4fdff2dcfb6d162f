// Temporary-and-rename file saving, shared by every file the program writes.
#include "common/safe_file_writer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The permissions the saved file keeps: an existing target's own, otherwise
// those a plainly created file would get (mkstemp makes its file private).
mode_t savedFileMode(const std::string& target) {
    struct stat existing;
    if (stat(target.c_str(), &existing) == 0)
        return existing.st_mode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Saving through a symbolic link replaces the file it points to, not the link.
std::string resolvedTarget(const char* path) {
    char* real = realpath(path, nullptr);
    if (!real)
        return path;  // no file there yet
    std::string resolved = real;
    std::free(real);
    return resolved;
}

} // namespace

SafeFileWriter::SafeFileWriter(const char* path) {
    if (!path || !*path) {
        failure = "no file name given";
        return;
    }
    targetPath = resolvedTarget(path);
    // Renaming over a file would replace it even where writing into it is not allowed.
    if (access(targetPath.c_str(), F_OK) == 0 && access(targetPath.c_str(), W_OK) != 0) {
        failure = std::strerror(errno);
        return;
    }
    std::string pattern = targetPath + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        failure = std::strerror(errno);
        return;
    }
    fchmod(fd, savedFileMode(targetPath));
    file = fdopen(fd, "w");
    if (!file) {
        failure = std::strerror(errno);
        close(fd);
        unlink(pattern.c_str());
        return;
    }
    tempPath = pattern;
}

SafeFileWriter::~SafeFileWriter() {
    abandon();
}

bool SafeFileWriter::commit() {
    if (!file) {
        if (failure.empty())
            failure = "file not open";
        return false;
    }
    errno = 0;
    bool ok = fflush(file) == 0 && !ferror(file);
    if (!ok)
        failure = errno ? std::strerror(errno) : "the file could not be written";
    if (fclose(file) != 0 && ok) {
        failure = std::strerror(errno);
        ok = false;
    }
    file = nullptr;
    if (ok && std::rename(tempPath.c_str(), targetPath.c_str()) != 0) {
        failure = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        unlink(tempPath.c_str());
    tempPath.clear();
    return ok;
}

void SafeFileWriter::abandon() {
    if (file) {
        fclose(file);
        file = nullptr;
    }
    if (!tempPath.empty()) {
        unlink(tempPath.c_str());
        tempPath.clear();
    }
}
