// The ray scene export around a frame's draw.
#include "render/run/outputs/ray_output.h"

#include "draw/ray_export.h"

bool RayOutput::start(std::string*) {
    warnOfRayExport();
    return true;
}

bool RayOutput::beforeDraw(int frame, std::string* error) {
    std::string reason;
    if (!openRayExport(file.frameWriter(frame), reason)) {
        *error = "cannot write " + file.nameAt(frame) + ": " + reason;
        return false;
    }
    exporting = true;
    return true;
}

bool RayOutput::take(const FrameGiven& frame, std::string* error) {
    exporting = false;
    std::string reason;
    if (!endRayExport(reason)) {
        *error = "cannot write " + file.nameAt(frame.frame) + ": " + reason;
        return false;
    }
    return true;
}

void RayOutput::abandon() {
    if (exporting)
        abandonRayExport();
    exporting = false;
    FileOutput::abandon();
}
