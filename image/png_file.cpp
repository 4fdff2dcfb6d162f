// A PNG picture file: the whole file encoded in memory, then written in one go,
// so that a picture libpng refuses never reaches the target.
#include "image/png_file.h"

#include "common/failure.h"
#include "common/write_all.h"
#include "image/png_encoder.h"

#include <vector>

bool savePng(SafeFileWriter& writer, int width, int height, const unsigned char* pixels,
             std::string& error) {
    if (!writer.opened(error))
        return false;
    std::vector<unsigned char> bytes;
    std::string reason;
    // The textures' fast level: a quarter to an eighth of the BMP's bytes,
    // encoded in less time than the frame takes to draw (kPngCompressionLevel).
    if (!encodePng(pixels, width, height, bytes, reason) ||
        !writeAll(writer.stream(), bytes.data(), bytes.size(), reason))
        return fail(error, reason);
    return writer.commit(error);
}
