// The picture the frame loop read back, the one the BMP output takes, as a PNG file.
#include "render/run/outputs/png_output.h"

#include "image/png_file.h"

bool PngOutput::take(const FrameGiven& frame, std::string* error) {
    std::string reason;
    if (savePng(file.frameWriter(frame.frame), frame.width, frame.height, frame.pixels->data(),
                reason))
        return true;
    *error = "cannot write " + file.nameAt(frame.frame) + ": " + reason;
    return false;
}
