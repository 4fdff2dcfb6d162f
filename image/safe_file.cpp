// Temporary-and-rename file saving.
#include "image/safe_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Permissions a plainly created file would get, since mkstemp makes it private.
mode_t defaultFileMode() {
    // The mask can only be read by setting it, so it is put back at once; 022 gives 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

SafeFileWriter::SafeFileWriter(const char* path) : targetPath(path ? path : "") {
    if (targetPath.empty()) {
        failure = "no file name given";
        return;
    }
    // Beside the target, so that the rename stays within one file system; mkstemp fills in the X's
    // in place.
    std::string pattern = targetPath + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        failure = std::strerror(errno);
        return;
    }
    fchmod(fd, defaultFileMode());
    file = fdopen(fd, "w");
    if (!file) {
        // Read errno before close and unlink can change it.
        failure = std::strerror(errno);
        close(fd);
        unlink(pattern.c_str());
        return;
    }
    // Set only now: the failure paths above leave the destructor nothing to remove.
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
    bool ok = fflush(file) == 0 && !ferror(file);
    if (!ok)
        failure = std::strerror(errno ? errno : EIO);
    // Closes even after a failed flush, but keeps the first error.
    if (fclose(file) != 0 && ok) {
        failure = std::strerror(errno);
        ok = false;
    }
    file = nullptr;
    // Replaces the target in one step; until then it keeps its old contents.
    if (ok && std::rename(tempPath.c_str(), targetPath.c_str()) != 0) {
        failure = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        unlink(tempPath.c_str());
    // With both members cleared, the destructor's abandon() does nothing.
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
