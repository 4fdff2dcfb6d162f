// Reading and writing uncompressed 24-bit BMP files; every size taken from a file
// is checked against the file's real length before anything is allocated.
#include "image/bmp.h"

#include "common/failure.h"
#include "common/safe_file_writer.h"
#include "common/size_text.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    uint32_t fileSize = 0;     // bfSize: only tells a file cut short from wrong sizes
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

// The headers from a buffer of the file's first bytes: the file header's fields
// at their offsets (2, 4, 2, 2 and 4 bytes), then the info header.
BmpHeader parseHeader(const unsigned char* bytes) {
    BmpHeader header;
    header.fileSize = fromLittleEndian(bytes + 2, 4);
    header.pixelOffset = fromLittleEndian(bytes + 10, 4);
    const unsigned char* info = bytes + fileHeaderSize;
    header.width = toSigned(fromLittleEndian(info + 4, 4));
    header.height = toSigned(fromLittleEndian(info + 8, 4));
    header.bitCount = fromLittleEndian(info + 14, 2);
    return header;
}

std::string systemReason(const char* what) {
    return std::string(what) + " (" + std::strerror(errno) + ")";
}

std::string pixelSizeText(int32_t width, int32_t height) {
    return sizeText(width, height) + " pixels";
}

// The file's length when it is a regular file; false, with why it cannot be
// read as one in error, when not.
bool fileLength(FILE* file, uint64_t& length, std::string& error) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0)
        return fail(error, systemReason("cannot examine it"));
    if (S_ISDIR(info.st_mode))
        return fail(error, "it is a directory, not a file");
    if (!S_ISREG(info.st_mode) || info.st_size < 0)
        return fail(error, "it is not a regular file");
    length = static_cast<uint64_t>(info.st_size);
    return true;
}

// Reads and checks both headers; false, with why the file is no 24-bit BMP in
// error, when it is none.
bool readHeader(FILE* file, uint64_t length, BmpHeader& header, std::string& error) {
    if (length == 0)
        return fail(error, "the file is empty");
    unsigned char bytes[headerSize];
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    if (std::ferror(file))
        return fail(error, systemReason("cannot read it"));
    if (got < 2 || fromLittleEndian(bytes, 2) != bmpSignature)
        return fail(error, "it is not a BMP file (it does not start with \"BM\")");
    if (got < headerSize)
        return fail(error, "it is truncated inside its header (" + std::to_string(got) +
                               " of " + std::to_string(headerSize) + " bytes)");
    header = parseHeader(bytes);
    if (header.bitCount != 24)
        return fail(error, "it has " + std::to_string(header.bitCount) +
                               " bits per pixel instead of 24");
    if (header.width <= 0 || header.height <= 0)
        return fail(error, "its size of " + pixelSizeText(header.width, header.height) +
                               " is not supported (width and height must be positive)");
    return true;
}

// Whether the pixel rows lie within the file; false, with why not in error,
// when not. A file shorter than its header's bfSize was cut short; otherwise its
// size fields do not fit it.
bool checkPixelRange(const BmpHeader& header, uint64_t size, uint64_t length,
                     std::string& error) {
    if (header.pixelOffset > length)
        return fail(error, "its pixel data would start at byte " +
                               std::to_string(header.pixelOffset) + ", past the end of the file (" +
                               std::to_string(length) + " bytes)");
    const uint64_t available = length - header.pixelOffset;
    if (size <= available)
        return true;
    const std::string need = " need " + std::to_string(size) + " bytes from byte " +
                             std::to_string(header.pixelOffset) + " on, the file holds " +
                             std::to_string(available) + ")";
    const std::string pixels = pixelSizeText(header.width, header.height);
    if (header.fileSize > length)
        return fail(error, "its pixel data is truncated (" + pixels + need);
    return fail(error, "its size of " + pixels + " does not fit the file (its rows" + need);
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

// Reads the whole image into pixels; false, with why it cannot in error, when not.
bool readImage(FILE* file, int32_t& width, int32_t& height, unsigned char*& pixels,
               std::string& error) {
    uint64_t length = 0;
    BmpHeader header;
    if (!fileLength(file, length, error) || !readHeader(file, length, header, error))
        return false;

    // Both factors are below 2^33, so the product cannot overflow 64 bits.
    const uint64_t stride = rowStride(header.width);
    const uint64_t size = stride * static_cast<uint64_t>(header.height);
    if (!checkPixelRange(header, size, length, error))
        return false;
    if (size > static_cast<uint64_t>(PTRDIFF_MAX))
        return fail(error, "it is too large to load");
    if (std::fseek(file, static_cast<long>(header.pixelOffset), SEEK_SET) != 0)
        return fail(error, systemReason("cannot read it"));

    unsigned char* buffer = new (std::nothrow) unsigned char[size];
    if (!buffer)
        return fail(error,
                    "it is too large to load (" + std::to_string(size) + " bytes of pixels)");
    if (std::fread(buffer, 1, size, file) != size) {
        const std::string problem = std::ferror(file)
                                        ? systemReason("cannot read it")
                                        : "it was cut short while its pixel rows were read";
        delete[] buffer;
        return fail(error, problem);
    }
    packRgbRows(buffer, header.width, header.height, stride);
    width = header.width;
    height = header.height;
    pixels = buffer;
    return true;
}

// Each padded row of the file, bottom row first as the buffer holds them,
// with every pixel turned from RGB to BGR; row holds stride bytes.
bool writeRows(FILE* file, int32_t width, int32_t height, uint64_t stride,
               const unsigned char* pixels, unsigned char* row) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    std::memset(row + rowBytes, 0, stride - rowBytes);
    for (int32_t r = 0; r < height; ++r) {
        std::memcpy(row, pixels + static_cast<size_t>(r) * rowBytes, rowBytes);
        for (size_t i = 0; i < rowBytes; i += 3) {
            unsigned char red = row[i];
            row[i] = row[i + 2];
            row[i + 2] = red;
        }
        if (std::fwrite(row, 1, stride, file) != stride)
            return false;
    }
    return true;
}

// Opens path without waiting: a named pipe with no writer would block the
// open for ever, and is then refused as no regular file.
FILE* openForReading(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    FILE* file = flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 ? nullptr
                                                                           : fdopen(fd, "rb");
    if (!file) {
        const int reason = errno;
        close(fd);
        errno = reason;
    }
    return file;
}

}  // namespace

bool loadBmp24(const char* path, int32_t& width, int32_t& height, unsigned char*& pixels,
               std::string& error) {
    if (!path)
        return fail(error, "no path given");
    FILE* file = openForReading(path);
    if (!file)
        return fail(error, systemReason("cannot open it"));
    const bool read = readImage(file, width, height, pixels, error);
    std::fclose(file);
    return read;
}

namespace {

// The 54-byte header of a width x height file and its row stride; false, with
// the reason, for what the format cannot hold.
bool bmpHeader(int32_t width, int32_t height, const unsigned char* pixels,
               unsigned char (&header)[headerSize], uint64_t& stride, std::string& error) {
    if (width <= 0 || height <= 0)
        return fail(error, "the image has no pixels");
    if (!pixels)
        return fail(error, "no pixel buffer given");
    stride = rowStride(width);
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
    unsigned char* field = header;
    for (const HeaderField& f : fields) {
        toLittleEndian(f.value, f.bytes, field);
        field += f.bytes;
    }
    return true;
}

bool writeAndCommit(SafeFileWriter& writer, const unsigned char (&header)[headerSize],
                    int32_t width, int32_t height, uint64_t stride, const unsigned char* pixels,
                    unsigned char* row, std::string& error) {
    if (!writer.opened(error))
        return false;
    FILE* file = writer.stream();
    errno = 0;
    if (std::fwrite(header, 1, sizeof header, file) != sizeof header ||
        !writeRows(file, width, height, stride, pixels, row))
        return fail(error, errno ? std::strerror(errno) : "could not write the file");
    return writer.commit(error);
}

// The header and a buffer for one row, both made before anything is written.
bool prepareBmp(int32_t width, int32_t height, const unsigned char* pixels,
                unsigned char (&header)[headerSize], uint64_t& stride,
                std::unique_ptr<unsigned char[]>& row, std::string& error) {
    if (!bmpHeader(width, height, pixels, header, stride, error))
        return false;
    row.reset(new (std::nothrow) unsigned char[stride]);
    if (!row)
        return fail(error, "out of memory");
    return true;
}

}  // namespace

bool saveBmp24(const char* path, int32_t width, int32_t height, const unsigned char* pixels,
               std::string& error, SaveOptions options) {
    unsigned char header[headerSize];
    uint64_t stride = 0;
    std::unique_ptr<unsigned char[]> row;
    // Taken before the file is created, so that no memory leaves no file behind.
    if (!prepareBmp(width, height, pixels, header, stride, row, error))
        return false;
    SafeFileWriter writer(path, options);
    return writeAndCommit(writer, header, width, height, stride, pixels, row.get(), error);
}

bool saveBmp24(SafeFileWriter& writer, int32_t width, int32_t height, const unsigned char* pixels,
               std::string& error) {
    unsigned char header[headerSize];
    uint64_t stride = 0;
    std::unique_ptr<unsigned char[]> row;
    if (!prepareBmp(width, height, pixels, header, stride, row, error))
        return false;
    return writeAndCommit(writer, header, width, height, stride, pixels, row.get(), error);
}
