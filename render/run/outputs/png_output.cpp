// The picture the frame loop read back, the one the BMP output takes, as a PNG
// file: the bytes encoded where it was drawn, or encoded here.
#include "render/run/outputs/png_output.h"

#include "common/write_all.h"
#include "image/png_file.h"

namespace {

// The PNG file's bytes through the writer, as savePng writes those it encodes.
bool saveEncoded(SafeFileWriter& writer, const std::vector<unsigned char>& png,
                 std::string& reason) {
    return writer.opened(reason) && writeAll(writer.stream(), png.data(), png.size(), reason) &&
           writer.commit(reason);
}

}  // namespace

bool PngOutput::write(const FrameForOutput& frame, std::string& error) {
    SafeFileWriter& writer = file.frameWriter(frame.frame);
    std::string reason;
    if (frame.png ? saveEncoded(writer, *frame.png, reason)
                  : savePng(writer, frame.width, frame.height, frame.pixels->data(), reason))
        return true;
    error = "cannot write " + file.nameAt(frame.frame) + ": " + reason;
    return false;
}
