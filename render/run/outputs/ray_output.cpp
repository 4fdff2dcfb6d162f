// The ray scene text of a frame's draw, written to its file.
#include "render/run/outputs/ray_output.h"

#include "common/write_all.h"
#include "draw/ray_export.h"

bool RayOutput::start(std::string&) {
    warnOfRayExport();
    return true;
}

bool RayOutput::write(const FrameForOutput& frame, std::string& error) {
    SafeFileWriter& writer = file.frameWriter(frame.frame);
    std::string reason;
    // The write's own reason: by the commit a failed large write has left none.
    if (writer.stream() &&
        !writeAll(writer.stream(), frame.rayScene->data(), frame.rayScene->size(), reason)) {
        writer.abandon();
    } else if (writer.commit(reason)) {
        return true;
    }
    error = "cannot write " + file.nameAt(frame.frame) + ": " + reason;
    return false;
}
