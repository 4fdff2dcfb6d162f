// The ray scene text of a frame's draw, written to its file.
#include "render/run/outputs/ray_output.h"

#include "draw/ray_export.h"

#include <cstdio>

bool RayOutput::start(std::string&) {
    warnOfRayExport();
    return true;
}

bool RayOutput::write(const FrameForOutput& frame, std::string& error) {
    SafeFileWriter& writer = file.frameWriter(frame.frame);
    // A failed write shows when the file is committed, as the export's own do.
    if (writer.stream())
        std::fwrite(frame.rayScene->data(), 1, frame.rayScene->size(), writer.stream());
    std::string reason;
    if (writer.commit(reason))
        return true;
    error = "cannot write " + file.nameAt(frame.frame) + ": " + reason;
    return false;
}
