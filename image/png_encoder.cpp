// libpng's writer with a memory sink; libpng reports its errors by longjmp, so
// the function that sets the jump point holds no object with a destructor.
#include "image/png_encoder.h"

#include "common/failure.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace {

struct Sink {
    std::vector<unsigned char>* bytes;
    bool outOfMemory;
};

void appendToSink(png_structp png, png_bytep data, png_size_t length) {
    Sink* sink = static_cast<Sink*>(png_get_io_ptr(png));
    try {
        sink->bytes->insert(sink->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        sink->outOfMemory = true;
    }
    if (sink->outOfMemory)  // outside the handler: libpng leaves by longjmp
        png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

// The libpng calls; false when libpng gave up. Rows are handed over one by one,
// so no row table is allocated here.
bool writeRows(png_structp png, png_infop info, const unsigned char* pixels, int width,
               int height, int level) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, level);
    // One filter for every row: the Sub filter compresses these photographs as
    // well as libpng's trial of all five per row, in about half the time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    const size_t stride = size_t(width) * 3;
    for (int row = height - 1; row >= 0; --row)
        png_write_row(png, const_cast<png_bytep>(pixels + size_t(row) * stride));
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool encodePng(const unsigned char* pixels, int width, int height, std::vector<unsigned char>& bytes,
               std::string& error, int level) {
    if (width <= 0 || height <= 0)
        return fail(error, "the image has no pixels");
    if (!pixels)
        return fail(error, "the image has no pixel buffer");
    if (width > 1000000 || height > 1000000)
        return fail(error, "the image is too large for a PNG file here");
    bytes.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return fail(error, "libpng could not start");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return fail(error, "libpng could not start");
    }
    Sink sink{&bytes, false};
    png_set_write_fn(png, &sink, appendToSink, flushNothing);
    const bool written = writeRows(png, info, pixels, width, height, level);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        bytes.clear();
        return fail(error, sink.outOfMemory ? "not enough memory for the PNG image"
                                            : "libpng refused the image");
    }
    return true;
}
