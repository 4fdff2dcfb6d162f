// What a save finds at its path: symbolic links followed to the file that is
// written, even when that file does not exist yet, and the kind of thing there.
#pragma once

#include <string>
#include <sys/stat.h>

enum class SaveTargetKind {
    Missing,          // nothing there yet: the file is created
    PlainFile,        // replaced through a temporary beside it
    Directory,        // refused
    CharacterDevice,  // written in place (/dev/null, a terminal)
    Fifo,             // written in place (a named pipe, a shell's pipe)
    Socket,           // written in place if the system lets it be opened (it does not)
    BlockDevice,      // refused: a disk is never what a save means
    Unknown,          // refused: a kind of file the system has and a save does not know
    Unreachable,      // the path cannot be looked at (error says why)
};

struct SaveTarget {
    SaveTargetKind kind = SaveTargetKind::Unreachable;
    std::string path;     // the file written: the given path with its symbolic links followed
    struct stat info {};  // of the file at path, unless Missing or Unreachable
    int error = 0;        // errno for Unreachable
};

// Follows path's symbolic links (at most 40, as the system does) and says what is at the end.
SaveTarget findSaveTarget(const std::string& path);

// The folder a file of path is in, as a path ("." for a bare name).
std::string folderOf(const std::string& path);

// Whether the kind is written in place rather than replaced.
bool writtenInPlace(SaveTargetKind kind);
