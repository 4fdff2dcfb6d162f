// Saving without losing what was there: a file is written through a temporary
// beside its target and renamed over the target only once all of it was written.
#pragma once

#include <cstdio>
#include <string>

class SafeFileWriter {
public:
    // Creates the temporary "<path>.XXXXXX" in the target's directory.
    explicit SafeFileWriter(const char* path);
    // A writer that was not committed removes its temporary and leaves the target alone.
    ~SafeFileWriter();

    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // The open temporary, or null when it could not be created (see error()).
    FILE* stream() const { return file; }

    // Flushes, closes and renames the temporary over the target. False, with
    // error() set and the target untouched, if any write, the close or the rename failed.
    bool commit();

    // Closes and removes the temporary; the target is untouched.
    void abandon();

    // What went wrong, as the system describes it ("Permission denied", ...).
    const std::string& error() const { return failure; }

private:
    std::string targetPath;
    std::string tempPath;
    FILE* file = nullptr;
    std::string failure;
};
