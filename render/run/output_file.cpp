// Opening an output ahead of its frames: one writer held for a one-file output,
// a temporary made and removed for numbered ones; a frame's file held until placed.
#include "render/run/output_file.h"

#include "render/sequence/frame_names.h"

#include <utility>

OutputFile::OutputFile(std::string name, bool numberedNames, int firstFrame, int lastFrame)
    : commandLineName(std::move(name)), numbered(numberedNames) {
    const std::string first = nameAt(firstFrame);
    if (first == nameAt(lastFrame))
        oneFile = first;
}

std::string OutputFile::nameAt(int frame) const {
    return numbered ? frameFileName(commandLineName, frame) : commandLineName;
}

bool OutputFile::open(std::string& error) {
    std::string reason;
    if (oneFile.empty()) {
        if (SafeFileWriter::folderTakesTemporary(commandLineName, reason))
            return true;
        error = "cannot write " + commandLineName + ": " + reason;
        return false;
    }
    runFile = std::make_unique<SafeFileWriter>(oneFile.c_str());
    if (runFile->opened(reason))
        return true;
    error = "cannot write " + oneFile + ": " + reason;
    runFile.reset();
    return false;
}

std::unique_ptr<SafeFileWriter> OutputFile::writerFor(int frame) {
    const std::string fileName = nameAt(frame);
    if (runFile && fileName == oneFile)
        return std::move(runFile);
    return std::make_unique<SafeFileWriter>(fileName.c_str());
}

SafeFileWriter& OutputFile::frameWriter(int frame) {
    framePendingName = nameAt(frame);
    framePending = writerFor(frame);
    framePending->holdUntilPlaced();
    return *framePending;
}

bool OutputFile::placeFrame(std::string& error) {
    if (!framePending)
        return true;
    const std::unique_ptr<SafeFileWriter> placed = std::move(framePending);
    std::string reason;
    if (placed->putInPlace(reason))
        return true;
    error = "cannot write " + framePendingName + ": " + reason;
    return false;
}
