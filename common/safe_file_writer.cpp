// Saving by target kind: a temporary and a rename for plain files, writing in
// place for devices and pipes, refusals for folders and disks.
#include "common/safe_file_writer.h"

#include "common/save_target.h"
#include "common/temporary_cleanup.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Short and fixed, so that any name the file system takes can be saved.
constexpr const char* kTemporaryPattern = ".save-XXXXXX";

// The permissions the saved file keeps: an existing target's own, otherwise
// those a plainly created file would get (mkstemp makes its file private).
mode_t savedFileMode(bool targetExists, mode_t targetMode) {
    if (targetExists)
        return targetMode & 07777;
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The temporary's path in the target's folder, absolute so that the signal
// handler finds it whatever the working directory is by then.
std::string temporaryPattern(const std::string& target) {
    std::string folder = folderOf(target);
    if (folder[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd))
            folder = std::string(cwd) + "/" + folder;
    }
    return folder + (folder.back() == '/' ? "" : "/") + kTemporaryPattern;
}

std::string systemReason(int code) { return std::strerror(code); }

}  // namespace

SafeFileWriter::SafeFileWriter(const char* path, SaveOptions saveOptions) : options(saveOptions) {
    if (!path || !*path) {
        failure = "no file name given";
        return;
    }
    if (std::strcmp(path, kStandardOutputName) == 0) {
        openStandardOutput();
        return;
    }
    const SaveTarget target = findSaveTarget(path);
    targetPath = target.path;
    switch (target.kind) {
    case SaveTargetKind::Missing:
        openTemporary(target.path, false, 0);
        return;
    case SaveTargetKind::PlainFile:
        openTemporary(target.path, true, target.info.st_mode);
        return;
    case SaveTargetKind::CharacterDevice:
    case SaveTargetKind::Socket:
        openInPlace(target.path, false);
        return;
    case SaveTargetKind::Fifo:
        openInPlace(target.path, true);
        return;
    case SaveTargetKind::Directory:
        failure = systemReason(EISDIR);
        return;
    case SaveTargetKind::BlockDevice:
        failure = "it is a block device (a disk), which a save never writes";
        return;
    case SaveTargetKind::Unknown:
        failure = "it is a kind of file that a save does not know how to write";
        return;
    case SaveTargetKind::Unreachable:
        failure = systemReason(target.error);
        return;
    }
}

bool SafeFileWriter::openTemporary(const std::string& target, bool targetExists,
                                   mode_t targetMode) {
    // Renaming over a file would replace it even where writing into it is not allowed.
    if (targetExists && access(target.c_str(), W_OK) != 0) {
        failure = systemReason(errno);
        return false;
    }
    std::string pattern = temporaryPattern(target);
    // A signal between making the temporary and guarding it would leave it behind.
    sigset_t guarded, previous;
    sigemptyset(&guarded);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&guarded, signalNumber);
    sigprocmask(SIG_BLOCK, &guarded, &previous);
    const int fd = mkstemp(pattern.data());
    const int madeError = errno;
    if (fd >= 0) {
        tempSlot = guardTemporary(pattern.c_str());
        tempPath = pattern;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (fd < 0) {
        failure = systemReason(madeError);
        // The file itself may be writable: say that the folder is what refuses.
        if (madeError == EACCES && targetExists)
            failure += " (its folder does not let a temporary file be made)";
        return false;
    }
    fchmod(fd, savedFileMode(targetExists, targetMode));
    file = fdopen(fd, "w");
    if (!file) {
        failure = systemReason(errno);
        close(fd);
        abandon();
        return false;
    }
    return true;
}

bool SafeFileWriter::openInPlace(const std::string& target, bool isFifo) {
    const bool failWithoutReader = options.pipeWithoutReader == PipeWithoutReader::Fail;
    // Without a reader a non-blocking open of a pipe fails with ENXIO instead of waiting.
    const int flags =
        O_WRONLY | O_NOCTTY | O_CLOEXEC | (isFifo && failWithoutReader ? O_NONBLOCK : 0);
    const int fd = open(target.c_str(), flags);
    if (fd < 0) {
        failure =
            isFifo && errno == ENXIO ? "no program is reading from this pipe" : systemReason(errno);
        return false;
    }
    if (flags & O_NONBLOCK)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file = fdopen(fd, "w");
    if (!file) {
        failure = systemReason(errno);
        close(fd);
        return false;
    }
    if (failWithoutReader) {
        // A reader that goes away then fails the save with EPIPE, not the program.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        brokenPipesIgnored = sigaction(SIGPIPE, &ignore, &previousPipeAction) == 0;
    }
    return true;
}

bool SafeFileWriter::openStandardOutput() {
    std::fflush(stdout);
    const int fd = dup(STDOUT_FILENO);
    if (fd < 0) {
        failure = systemReason(errno);
        return false;
    }
    file = fdopen(fd, "w");
    if (!file) {
        failure = systemReason(errno);
        close(fd);
        return false;
    }
    return true;
}

SafeFileWriter::~SafeFileWriter() { abandon(); }

bool SafeFileWriter::folderTakesTemporary(const std::string& path, std::string& error) {
    SafeFileWriter probe;  // removes its temporary as it goes
    if (probe.openTemporary(path, false, 0))
        return true;
    error = probe.failure;
    return false;
}

bool SafeFileWriter::closeStream() {
    errno = 0;
    bool ok = std::fflush(file) == 0 && !std::ferror(file);
    if (!ok)
        failure = errno ? systemReason(errno) : "the file could not be written";
    if (std::fclose(file) != 0 && ok) {
        failure = systemReason(errno);
        ok = false;
    }
    file = nullptr;
    stopIgnoringBrokenPipes();
    return ok;
}

void SafeFileWriter::stopIgnoringBrokenPipes() {
    if (!brokenPipesIgnored)
        return;
    sigaction(SIGPIPE, &previousPipeAction, nullptr);
    brokenPipesIgnored = false;
}

bool SafeFileWriter::opened(std::string& error) const {
    if (file)
        return true;
    error = failure.empty() ? "file not open" : failure;
    return false;
}

bool SafeFileWriter::commit(std::string& error) {
    if (!file) {
        if (failure.empty())
            failure = "file not open";
        error = failure;
        return false;
    }
    bool ok = closeStream();
    if (ok && held) {
        completed = true;
        return true;
    }
    if (ok)
        ok = renameOverTarget();
    abandon();
    if (!ok)
        error = failure;
    return ok;
}

bool SafeFileWriter::putInPlace(std::string& error) {
    if (!completed) {
        if (failure.empty())
            failure = "file not completed";
        error = failure;
        return false;
    }
    completed = false;
    const bool ok = renameOverTarget();
    abandon();
    if (!ok)
        error = failure;
    return ok;
}

bool SafeFileWriter::renameOverTarget() {
    if (tempPath.empty())
        return true;
    // What was checked at the start may have been replaced while the file was written.
    const SaveTarget now = findSaveTarget(targetPath);
    if (now.kind != SaveTargetKind::Missing && now.kind != SaveTargetKind::PlainFile) {
        failure = "the target was replaced by something that is not a plain file";
        return false;
    }
    if (std::rename(tempPath.c_str(), targetPath.c_str()) != 0) {
        failure = systemReason(errno);
        return false;
    }
    tempPath.clear();
    return true;
}

void SafeFileWriter::abandon() {
    completed = false;
    if (file) {
        std::fclose(file);
        file = nullptr;
    }
    stopIgnoringBrokenPipes();
    if (!tempPath.empty()) {
        unlink(tempPath.c_str());
        tempPath.clear();
    }
    releaseTemporary(tempSlot);
    tempSlot = -1;
}
