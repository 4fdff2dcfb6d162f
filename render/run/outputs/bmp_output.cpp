// The picture through the BMP codec the modeler's snapshots use.
#include "render/run/outputs/bmp_output.h"

#include "image/bmp.h"

bool BmpOutput::write(const FrameForOutput& frame, std::string& error) {
    std::string reason;
    if (saveBmp24(file.frameWriter(frame.frame), frame.width, frame.height, frame.pixels->data(),
                  reason))
        return true;
    error = "cannot write " + file.nameAt(frame.frame) + ": " + reason;
    return false;
}
