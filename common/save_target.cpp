// Looking at a save's target without changing anything.
#include "common/save_target.h"

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {

constexpr int kMostLinksFollowed = 40;

SaveTargetKind kindOf(mode_t mode) {
    if (S_ISREG(mode))
        return SaveTargetKind::PlainFile;
    if (S_ISDIR(mode))
        return SaveTargetKind::Directory;
    if (S_ISCHR(mode))
        return SaveTargetKind::CharacterDevice;
    if (S_ISFIFO(mode))
        return SaveTargetKind::Fifo;
    if (S_ISSOCK(mode))
        return SaveTargetKind::Socket;
    if (S_ISBLK(mode))
        return SaveTargetKind::BlockDevice;
    return SaveTargetKind::Unknown;
}

// Where the link at path points, read relative to the link's own folder.
bool readLink(const std::string& path, std::string& target) {
    char buffer[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
    if (length < 0 || static_cast<size_t>(length) >= sizeof buffer)
        return false;
    target.assign(buffer, static_cast<size_t>(length));
    if (target.empty() || target[0] == '/')
        return true;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos)
        target = path.substr(0, slash + 1) + target;
    return true;
}

// Follows the links of path by their text to the name a rename must replace.
SaveTarget followLinks(const std::string& path) {
    SaveTarget target;
    target.path = path;
    for (int links = 0; links <= kMostLinksFollowed; ++links) {
        if (lstat(target.path.c_str(), &target.info) != 0) {
            target.kind = errno == ENOENT ? SaveTargetKind::Missing : SaveTargetKind::Unreachable;
            target.error = errno;
            return target;
        }
        if (!S_ISLNK(target.info.st_mode)) {
            target.kind = kindOf(target.info.st_mode);
            return target;
        }
        std::string next;
        if (!readLink(target.path, next)) {
            target.kind = SaveTargetKind::Unreachable;
            target.error = ENAMETOOLONG;
            return target;
        }
        target.path = next;
    }
    target.kind = SaveTargetKind::Unreachable;
    target.error = ELOOP;
    return target;
}

}  // namespace

SaveTarget findSaveTarget(const std::string& path) {
    // The system follows every link, also /proc's links to open files (/dev/stdout,
    // /dev/fd/63 of a process substitution), whose text names no file.
    struct stat reached {};
    if (stat(path.c_str(), &reached) == 0 && !S_ISREG(reached.st_mode)) {
        SaveTarget target;
        target.kind = kindOf(reached.st_mode);
        target.path = path;  // opened in place through its links
        target.info = reached;
        return target;
    }
    SaveTarget target = followLinks(path);
    // A plain file whose links lead nowhere by name (a file deleted while open).
    if (target.kind != SaveTargetKind::Unreachable && S_ISREG(reached.st_mode) &&
        (target.kind != SaveTargetKind::PlainFile || target.info.st_ino != reached.st_ino ||
         target.info.st_dev != reached.st_dev)) {
        target.kind = SaveTargetKind::Unreachable;
        target.error = ENOENT;
    }
    return target;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writtenInPlace(SaveTargetKind kind) {
    return kind == SaveTargetKind::CharacterDevice || kind == SaveTargetKind::Fifo ||
           kind == SaveTargetKind::Socket;
}
