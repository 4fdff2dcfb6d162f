// Reading and writing uncompressed 24-bit BMP files; every size taken from a file
// is checked against the file's real length before anything is allocated.
#include "image/bmp.h"

#include "common/safe_file_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr uint32_t bmpSignature = 0x4D42;  // the bytes "BM"
constexpr uint32_t fileHeaderSize = 14;    // BITMAPFILEHEADER
constexpr uint32_t infoHeaderSize = 40;    // BITMAPINFOHEADER
constexpr uint32_t headerSize = fileHeaderSize + infoHeaderSize;
constexpr uint32_t pixelsPerMeter = 2834;  // 72 dots per inch

// One header field as the file holds it: its width in bytes and its value.
struct HeaderField {
    int bytes;
    uint32_t value;
};

// The fields the reader uses.
struct BmpHeader {
    uint32_t type = 0;
    uint32_t pixelOffset = 0;  // bfOffBits
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bitCount = 0;
};

// Bytes per row in the file: width * 3 rounded up to a multiple of 4.
uint64_t rowStride(int32_t width) { return (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t(3); }

uint32_t fromLittleEndian(const unsigned char* bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | bytes[i];
    return value;
}

void toLittleEndian(uint32_t value, int count, unsigned char* bytes) {
    for (int i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Two's complement reading of 32 bits, without relying on how a cast converts.
int32_t toSigned(uint32_t value) {
    return value <= INT32_MAX ? static_cast<int32_t>(value) : -static_cast<int32_t>(~value) - 1;
}

bool readField(FILE* file, int bytes, uint32_t* value) {
    unsigned char buffer[4];
    if (std::fread(buffer, 1, bytes, file) != static_cast<size_t>(bytes))
        return false;
    *value = fromLittleEndian(buffer, bytes);
    return true;
}

// The file header field by field, then the info header as one block.
bool readHeader(FILE* file, BmpHeader* header) {
    uint32_t ignored = 0;
    bool fileHeaderRead = readField(file, 2, &header->type) && readField(file, 4, &ignored) &&
                          readField(file, 2, &ignored) && readField(file, 2, &ignored) &&
                          readField(file, 4, &header->pixelOffset);
    unsigned char info[infoHeaderSize];
    if (!fileHeaderRead || std::fread(info, 1, sizeof info, file) != sizeof info)
        return false;
    header->width = toSigned(fromLittleEndian(info + 4, 4));
    header->height = toSigned(fromLittleEndian(info + 8, 4));
    header->bitCount = fromLittleEndian(info + 14, 2);
    return true;
}

// Length of an open file in bytes, or -1 when it has none (a pipe, a terminal).
long fileLength(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    long length = std::ftell(file);
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return -1;
    return length;
}

// Turns the file's padded BGR rows into packed RGB rows in place. The write
// position never passes the read position, and each pixel is read whole
// before any of its bytes is written.
void packRgbRows(unsigned char* pixels, int32_t width, int32_t height, uint64_t stride) {
    const size_t padding = stride - static_cast<size_t>(width) * 3;
    const unsigned char* in = pixels;
    unsigned char* out = pixels;
    for (int32_t row = 0; row < height; ++row) {
        for (int32_t column = 0; column < width; ++column) {
            unsigned char blue = in[0], green = in[1], red = in[2];
            out[0] = red;
            out[1] = green;
            out[2] = blue;
            in += 3;
            out += 3;
        }
        in += padding;
    }
}

unsigned char* readImage(FILE* file, int32_t* width, int32_t* height) {
    const long length = fileLength(file);
    BmpHeader header;
    if (length < 0 || !readHeader(file, &header))
        return nullptr;
    if (header.type != bmpSignature || header.bitCount != 24)
        return nullptr;
    if (header.width <= 0 || header.height <= 0)
        return nullptr;

    // Both factors are below 2^33, so the product cannot overflow 64 bits.
    const uint64_t stride = rowStride(header.width);
    const uint64_t size = stride * static_cast<uint64_t>(header.height);
    const uint64_t available = static_cast<uint64_t>(length);
    if (header.pixelOffset > available || size > available - header.pixelOffset)
        return nullptr;
    if (size > static_cast<uint64_t>(PTRDIFF_MAX))
        return nullptr;
    if (std::fseek(file, static_cast<long>(header.pixelOffset), SEEK_SET) != 0)
        return nullptr;

    unsigned char* pixels = new (std::nothrow) unsigned char[size];
    if (!pixels)
        return nullptr;
    if (std::fread(pixels, 1, size, file) != size) {
        delete[] pixels;
        return nullptr;
    }
    packRgbRows(pixels, header.width, header.height, stride);
    *width = header.width;
    *height = header.height;
    return pixels;
}

bool fail(std::string* error, const std::string& reason) {
    if (error)
        *error = reason;
    return false;
}

// Each padded row of the file, bottom row first as the buffer holds them,
// with every pixel turned from RGB to BGR.
bool writeRows(FILE* file, int32_t width, int32_t height, uint64_t stride,
               const unsigned char* pixels) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::unique_ptr<unsigned char[]> row(new (std::nothrow) unsigned char[stride]);
    if (!row)
        return false;
    std::memset(row.get() + rowBytes, 0, stride - rowBytes);
    for (int32_t r = 0; r < height; ++r) {
        std::memcpy(row.get(), pixels + static_cast<size_t>(r) * rowBytes, rowBytes);
        for (size_t i = 0; i < rowBytes; i += 3) {
            unsigned char red = row[i];
            row[i] = row[i + 2];
            row[i + 2] = red;
        }
        if (std::fwrite(row.get(), 1, stride, file) != stride)
            return false;
    }
    return true;
}

}  // namespace

unsigned char* loadBmp24(const char* path, int32_t* width, int32_t* height) {
    if (!path || !width || !height)
        return nullptr;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    unsigned char* pixels = readImage(file, width, height);
    std::fclose(file);
    return pixels;
}

bool saveBmp24(const char* path, int32_t width, int32_t height, const unsigned char* pixels,
               std::string* error) {
    if (width <= 0 || height <= 0)
        return fail(error, "the image has no pixels");
    if (!pixels)
        return fail(error, "no pixel buffer given");
    const uint64_t stride = rowStride(width);
    const uint64_t fileSize = headerSize + stride * static_cast<uint64_t>(height);
    if (fileSize > UINT32_MAX)
        return fail(error, "the image is too large for a BMP file");

    const HeaderField fields[] = {
        // BITMAPFILEHEADER: type, size, two reserved, offset of the rows
        {2, bmpSignature},
        {4, static_cast<uint32_t>(fileSize)},
        {2, 0},
        {2, 0},
        {4, headerSize},
        // BITMAPINFOHEADER: size, width, height, planes, bits per pixel, compression,
        // image size, horizontal and vertical resolution, colours used, colours important
        {4, infoHeaderSize},
        {4, static_cast<uint32_t>(width)},
        {4, static_cast<uint32_t>(height)},
        {2, 1},
        {2, 24},
        {4, 0},
        {4, 0},
        {4, pixelsPerMeter},
        {4, pixelsPerMeter},
        {4, 0},
        {4, 0},
    };
    unsigned char header[headerSize];
    unsigned char* field = header;
    for (const HeaderField& f : fields) {
        toLittleEndian(f.value, f.bytes, field);
        field += f.bytes;
    }

    SafeFileWriter writer(path);
    FILE* file = writer.stream();
    if (!file)
        return fail(error, writer.error());
    errno = 0;
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header ||
        !writeRows(file, width, height, stride, pixels))
        return fail(error, errno ? std::strerror(errno) : "could not write the file");
    if (!writer.commit())
        return fail(error, writer.error());
    return true;
}
