// Saving without losing what was there. A plain file (or a name where nothing
// is yet) is written through a temporary in its folder and renamed over it only
// once all of it was written. A character device, a terminal or a pipe is
// written in place and never replaced; a directory or a block device is
// refused. A symbolic link is followed and stays. The name "-" is standard output.
#pragma once

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/types.h>

// What a save does with a pipe that nobody reads yet.
enum class PipeWithoutReader {
    Wait,  // a command-line tool waits for a reader, as other Unix tools do
    Fail,  // a program with windows must not freeze: fail at once, and a reader
           // that goes away fails the save instead of ending the program
};

struct SaveOptions {
    PipeWithoutReader pipeWithoutReader = PipeWithoutReader::Wait;
};

// The saves of a program with windows.
constexpr SaveOptions kInteractiveSave{PipeWithoutReader::Fail};

// The name that stands for standard output.
constexpr const char* kStandardOutputName = "-";

class SafeFileWriter {
public:
    // Opens the target as its kind asks (see above); stream() is null on failure.
    explicit SafeFileWriter(const char* path, SaveOptions options = {});
    // A writer that was not committed removes its temporary and leaves the target alone.
    ~SafeFileWriter();

    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // The open stream, or null when the target could not be opened (see opened()).
    FILE* stream() const { return file; }

    // Whether the stream is open. False, with the reason in error as the system
    // describes it ("Permission denied", ...), when the target could not be
    // opened, or with "file not open" once the writer was committed or abandoned.
    bool opened(std::string& error) const;

    // Flushes and closes the stream and, for a plain file, renames the temporary
    // over the target (a held writer keeps the temporary for putInPlace()). False,
    // with the reason in error and a plain target untouched, if the target was
    // not opened or any write, the close or the rename failed.
    bool commit(std::string& error);

    // Makes commit() complete the file but leave the target alone until
    // putInPlace(), so that several files can be written first and replaced together.
    void holdUntilPlaced() { held = true; }

    // After a held writer's commit: renames the completed temporary over the
    // target (nothing to do for a file written in place). False, with the reason
    // in error and the target untouched, if the rename failed or there was no
    // successful commit.
    bool putInPlace(std::string& error);

    // Closes the stream and removes the temporary; a plain target is untouched
    // (what already went into a device or a pipe cannot be taken back).
    void abandon();

    // Whether the folder of path lets a save make its temporary there: one is made
    // and removed again. False, with the system's reason in error, when not (a
    // missing folder, a file in its place, no permission).
    static bool folderTakesTemporary(const std::string& path, std::string& error);

private:
    SafeFileWriter() = default;
    bool openTemporary(const std::string& target, bool targetExists, mode_t targetMode);
    bool openInPlace(const std::string& target, bool isFifo);
    bool openStandardOutput();
    bool closeStream();
    bool renameOverTarget();
    void stopIgnoringBrokenPipes();

    SaveOptions options;
    std::string targetPath;
    std::string tempPath;  // empty when written in place
    int tempSlot = -1;     // the temporary's slot for removal on a signal
    FILE* file = nullptr;
    bool brokenPipesIgnored = false;
    bool held = false;       // commit() keeps the temporary for putInPlace()
    bool completed = false;  // a held commit succeeded
    struct sigaction previousPipeAction {};
    std::string failure;  // why the writer cannot go on, which its later calls give back
};
