// The BMP reader and writer: header bytes, padding, row and channel order, the
// files it must refuse, and agreement with ImageMagick's encoder and decoder.
#include "image/bmp.h"

#include <gtest/gtest.h>
#include "support/test_files.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// A failed allocation comes back as null under AddressSanitizer too, as it does without it.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace fs = std::filesystem;

namespace {

// The bytes of address space the process holds now.
rlim_t addressSpaceInUse() {
    // The first number in statm is the total virtual size in pages, the quantity that RLIMIT_AS
    // caps, so the product can serve as the base of a new limit. If the file cannot be read, pages
    // stays 0.
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Lowers the soft limit of the address space for its lifetime.
class AddressSpaceLimit {
public:
    // Only the soft limit changes; the hard limit is carried over from the previous values. An
    // unprivileged process may raise its soft limit again up to the hard one, so the destructor
    // can put it back.
    explicit AddressSpaceLimit(rlim_t bytes) {
        getrlimit(RLIMIT_AS, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_AS, &limited);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &previous); }

private:
    rlimit previous{};
};

// Reads from the highest byte down, so the bytes 42 4D at width 2 give 0x4D, then 0x4D42. A width
// above 4 would push bits out of the result. at() throws when the field lies past the end, so a
// short file fails the test instead of being read out of bounds.
uint32_t littleEndianAt(const Bytes& bytes, size_t offset, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = value << 8 | bytes.at(offset + i);
    return value;
}

// Overwrites bytes in place and never grows the buffer: at() throws if the field does not fit.
// Bits above the width are dropped. The value 1000 (0x3E8) at width 4 becomes E8 03 00 00.
void putLittleEndian(Bytes* bytes, size_t offset, int width, uint32_t value) {
    for (int i = 0; i < width; ++i)
        bytes->at(offset + i) = static_cast<unsigned char>(value >> (8 * i));
}

// An image whose bytes differ from pixel to pixel and channel to channel.
Bytes gradientImage(int width, int height) {
    Bytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The casts keep the value modulo 256. Pixel (1, 0) is 41, 97, 239; at (3, 3) the
            // second channel is 90 + 21 + 150 = 261 and is stored as 5. Rows follow each other
            // without padding, the layout that save() passes on.
            pixels.push_back(static_cast<unsigned char>(40 * x + 3 * y + 1));
            pixels.push_back(static_cast<unsigned char>(90 + 7 * x + 50 * y));
            pixels.push_back(static_cast<unsigned char>(250 - 11 * x - 17 * y));
        }
    return pixels;
}

// A red "F" on blue, drawn top row first: no symmetry, so a flip or a
// red/blue swap shows.
const char* const letterF[] = {
    "RRRRR.",
    "R.....",
    "RRRR..",
    "R.....",
    "R.....",
};
// These must match the strings above, since letterTopDown() reads letterWidth characters from each
// of them. A row is 18 bytes of pixels, so in a file it gets 2 bytes of padding.
constexpr int letterWidth = 6, letterHeight = 5;

// The picture as a decoder shows it: top row first.
Bytes letterTopDown() {
    Bytes rgb;
    for (const char* row : letterF)
        for (int x = 0; x < letterWidth; ++x) {
            bool red = row[x] == 'R';
            rgb.insert(rgb.end(), {static_cast<unsigned char>(red ? 255 : 0), 0,
                                   static_cast<unsigned char>(red ? 0 : 255)});
        }
    return rgb;
}

// Swaps top-down and bottom-up row order.
Bytes flipRows(const Bytes& pixels, int width, int height) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    Bytes flipped;
    // Whole rows are copied from last to first while the bytes inside a row keep their order.
    // Applying it twice gives the input back, so it serves both for feeding ImageMagick and for
    // checking what it decodes. The rows must be unpadded.
    for (int y = height - 1; y >= 0; --y)
        flipped.insert(flipped.end(), pixels.begin() + y * rowBytes, pixels.begin() + (y + 1) * rowBytes);
    return flipped;
}

// The letter in the order that saveBmp24 takes and loadBmp24 returns: the first row in memory is
// the bottom row of the picture.
Bytes letterBottomUp() {
    return flipRows(letterTopDown(), letterWidth, letterHeight);
}

// The sizes start at -7, which no test uses as a size in a file, so a test can tell whether a
// failed load wrote to its outputs.
struct Loaded {
    bool ok = false;
    int32_t width = -7;
    int32_t height = -7;
    Bytes pixels;
    std::string error;  // the reader's reason on failure
};

Loaded load(const std::string& path) {
    Loaded result;
    unsigned char* buffer = nullptr;
    if (loadBmp24(path.c_str(), result.width, result.height, buffer, result.error)) {
        result.ok = true;
        result.pixels.assign(buffer, buffer + static_cast<size_t>(result.width) * result.height * 3);
        delete[] buffer;
    }
    return result;
}

bool save(const std::string& path, int width, int height, const Bytes& pixels) {
    std::string error;
    return saveBmp24(path.c_str(), width, height, pixels.data(), error);
}

// ImageMagick, found when the build was configured.
std::string imageMagick() {
    return IMAGEMAGICK_CONVERT;
}

bool imageMagickFound() {
    return access(imageMagick().c_str(), X_OK) == 0;
}

// Runs ImageMagick with the given arguments; true when it succeeded.
bool convert(const std::string& arguments) {
    // The command goes through the shell without quoting, so paths and options must not contain
    // spaces or characters special to it. Error output is merged into standard output, where it
    // appears in the test log.
    std::string command = imageMagick() + " " + arguments + " 2>&1";
    return std::system(command.c_str()) == 0;
}

// The pixels of an image file as ImageMagick decodes them, top row first.
Bytes decodeWithImageMagick(const TempDir& dir, const std::string& image) {
    // The rgb: format is bare interleaved bytes without a header, so the file compares directly
    // with a pixel vector. A failed conversion gives an empty vector, which equals none of the
    // expected pictures, so the caller's comparison fails. The raw file is overwritten on each
    // call.
    std::string raw = dir.path("decoded.rgb");
    if (!convert(image + " -depth 8 rgb:" + raw))
        return {};
    return readBytes(raw);
}

// A BMP file that ImageMagick encodes from top-down RGB pixels.
bool encodeWithImageMagick(const TempDir& dir, const Bytes& topDown, int width, int height,
                           const std::string& options, const std::string& output) {
    // Raw pixels carry no size or depth, so both must be given before the input name. The options
    // come after it and act on the image already read. A prefix in output, such as BMP3:, picks
    // the encoder.
    std::string raw = dir.path("source.rgb");
    writeFile(raw, topDown);
    return convert("-size " + std::to_string(width) + "x" + std::to_string(height) + " -depth 8 rgb:" +
                   raw + " " + options + " " + output);
}

// The stride is 3 * width rounded up to a multiple of 4, and the file size is 54 + height *
// stride. For 2 x 3 that is 6, rounded to 8, and 54 + 24 = 78. The widths 1 to 6 in the table
// cover each possible padding from 0 to 3 bytes.
struct SizeCase {
    int width;
    int height;
    uint32_t stride;
    uint32_t fileSize;
};

// Strides and file sizes worked out by hand: 3 bytes a pixel, rows padded to 4.
const SizeCase sizeCases[] = {
    {1, 1, 4, 58},   {2, 2, 8, 70},   {4, 4, 12, 102}, {6, 5, 20, 154},
    {2, 3, 8, 78},   {3, 2, 12, 78},  {5, 1, 16, 70},
};

// The 6 x 5 case gets the letter and the other sizes a gradient. Either way the result is taken as
// bottom-up, so a test that compares with ImageMagick has to flip it.
Bytes imageFor(const SizeCase& c) {
    if (c.width == letterWidth && c.height == letterHeight)
        return letterBottomUp();
    return gradientImage(c.width, c.height);
}

// googletest builds a new fixture object for each test, so the tests do not share a TempDir
// object. Within one test the cases reuse a file name and overwrite the file of the case before.
class BmpFileTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(BmpFileTest, WrittenHeaderHasEveryFieldAsTheFormatDefines) {
    for (const SizeCase& c : sizeCases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string path = dir.path("header.bmp");
        ASSERT_TRUE(save(path, c.width, c.height, imageFor(c)));
        Bytes file = readBytes(path);
        // This has to stop the test on a mismatch, because the field checks below index into the
        // file.
        ASSERT_EQ(file.size(), c.fileSize);

        struct Field {
            size_t offset;
            int width;
            uint32_t value;
        };
        // Offsets 0 to 13 are the file header and 14 to 53 the 40-byte info header, which is why
        // the rows start at byte 54.
        const Field fields[] = {
            {0, 2, 0x4D42},  {2, 4, c.fileSize}, {6, 2, 0},      {8, 2, 0},       {10, 4, 54},
            {14, 4, 40},     {18, 4, uint32_t(c.width)},          {22, 4, uint32_t(c.height)},
            {26, 2, 1},      {28, 2, 24},        {30, 4, 0},      {34, 4, 0},      {38, 4, 2834},
            {42, 4, 2834},   {46, 4, 0},         {50, 4, 0},
        };
        for (const Field& f : fields)
            EXPECT_EQ(littleEndianAt(file, f.offset, f.width), f.value) << "field at offset " << f.offset;
        // Checked as plain bytes too, which does not depend on littleEndianAt: 0x4D42 stored low
        // byte first must read as B, then M.
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
    }
}

TEST_F(BmpFileTest, WrittenRowsAreBottomUpBgrWithZeroPadding) {
    for (const SizeCase& c : sizeCases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string path = dir.path("rows.bmp");
        const Bytes pixels = imageFor(c);
        const Bytes untouched = pixels;
        ASSERT_TRUE(save(path, c.width, c.height, pixels));
        EXPECT_EQ(pixels, untouched) << "the caller's buffer changed";
        Bytes file = readBytes(path);
        ASSERT_EQ(file.size(), c.fileSize);
        for (int row = 0; row < c.height; ++row) {
            // Memory and file both hold the bottom row first, so row numbers match and only the
            // channels are reversed: file byte 0 of a pixel is memory byte 2. The row starts
            // differ because only the file is padded. For 6 x 5, row 1 starts at byte 74 of the
            // file and at byte 18 in memory.
            const size_t rowStart = 54 + row * c.stride;
            for (int x = 0; x < c.width; ++x)
                for (int channel = 0; channel < 3; ++channel)
                    ASSERT_EQ(file[rowStart + 3 * x + channel], pixels[(row * c.width + x) * 3 + 2 - channel])
                        << "row " << row << " pixel " << x << " byte " << channel;
            for (size_t pad = 3 * c.width; pad < c.stride; ++pad)
                ASSERT_EQ(file[rowStart + pad], 0) << "padding of row " << row;
        }
    }
}

TEST_F(BmpFileTest, ReadingWhatWasWrittenGivesTheSameImage) {
    for (const SizeCase& c : sizeCases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string path = dir.path("roundtrip.bmp");
        const Bytes pixels = imageFor(c);
        ASSERT_TRUE(save(path, c.width, c.height, pixels));
        // A round trip alone would not notice a mistake made the same way in both directions, such
        // as a channel order wrong in the writer and in the reader. The byte checks above and the
        // ImageMagick tests below cover that.
        Loaded back = load(path);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.height, c.height);
        EXPECT_EQ(back.pixels, pixels);
    }
}

TEST_F(BmpFileTest, OneVariableForBothSizesEndsAsTheHeight) {
    std::string path = dir.path("wide.bmp");
    ASSERT_TRUE(save(path, 4, 2, gradientImage(4, 2)));
    int32_t side = 512;
    unsigned char* pixels = nullptr;
    std::string error;
    ASSERT_TRUE(loadBmp24(path.c_str(), side, side, pixels, error)) << error;
    delete[] pixels;
    EXPECT_EQ(side, 2);
}

TEST_F(BmpFileTest, IgnoresFileSizeAndCompressionFields) {
    struct Patch {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // Each patch changes one 4-byte field and leaves the rows as they are, so the load must still
    // give the letter. The compression field does not make the reader decode the rows in another
    // way.
    const Patch patches[] = {
        {"bfSize too small", 2, 12},
        {"bfSize too large", 2, 0x7FFFFFFF},
        {"biCompression RLE8", 30, 1},
        {"biCompression bit fields", 30, 3},
    };
    std::string original = dir.path("original.bmp");
    ASSERT_TRUE(save(original, letterWidth, letterHeight, letterBottomUp()));
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.what);
        Bytes file = readBytes(original);
        putLittleEndian(&file, p.offset, 4, p.value);
        std::string path = dir.path("patched.bmp");
        writeFile(path, file);
        Loaded back = load(path);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.pixels, letterBottomUp());
    }
}

TEST_F(BmpFileTest, RowsAreFoundAtTheirOffsetBehindLongerHeadersAndColourTables) {
    struct Layout {
        const char* what;
        uint32_t infoSize;
        uint32_t gapBytes; // between the 54 bytes of headers and the rows
    };
    // Rows start at 54 + gapBytes. For the 124-byte header that is 14 + 124 = 138, so 84 bytes lie
    // between. For the 108-byte one the header ends at 122 and the gap of 69 puts the rows at 123,
    // which is not aligned to 4.
    const Layout layouts[] = {
        {"colour table of 256 entries", 40, 1024},
        {"BITMAPV5HEADER", 124, 84},
        {"BITMAPV4HEADER and an odd gap", 108, 69},
    };
    std::string original = dir.path("original.bmp");
    ASSERT_TRUE(save(original, letterWidth, letterHeight, letterBottomUp()));
    const Bytes plain = readBytes(original);
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.what);
        Bytes file(plain.begin(), plain.begin() + 54);
        // The filler is not zero, so a reader that took its rows from byte 54 would return a
        // different picture. The file size field at offset 2 keeps its old value of 154 although
        // the file has grown.
        file.insert(file.end(), l.gapBytes, 0xA5);
        file.insert(file.end(), plain.begin() + 54, plain.end());
        putLittleEndian(&file, 10, 4, 54 + l.gapBytes);
        putLittleEndian(&file, 14, 4, l.infoSize);
        std::string path = dir.path("gap.bmp");
        writeFile(path, file);
        Loaded back = load(path);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.pixels, letterBottomUp());
    }
}

TEST_F(BmpFileTest, RefusesFilesItCannotReadSafelyAndSaysWhy) {
    // Each case spoils one thing of a valid 5 x 3 file (stride 16, 48 bytes of rows, 102 in all).
    struct Spoiled {
        const char* what;
        void (*spoil)(Bytes*);
        const char* reason;
    };
    // Each spoil function gets a fresh copy of the valid file, and the reason is compared word for
    // word. In the offset cases, 103 is one past the 102-byte end, while 60 lies inside the file
    // but leaves only 102 - 60 = 42 of the 48 bytes needed.
    const Spoiled cases[] = {
        {"not BM", [](Bytes* f) { (*f)[0] = 'X'; }, "it is not a BMP file (it does not start with \"BM\")"},
        {"one byte", [](Bytes* f) { f->resize(1); }, "it is not a BMP file (it does not start with \"BM\")"},
        {"8 bits per pixel", [](Bytes* f) { putLittleEndian(f, 28, 2, 8); },
         "it has 8 bits per pixel instead of 24"},
        {"32 bits per pixel", [](Bytes* f) { putLittleEndian(f, 28, 2, 32); },
         "it has 32 bits per pixel instead of 24"},
        {"rows cut short", [](Bytes* f) { f->resize(f->size() - 5); },
         "its pixel data is truncated (5 x 3 pixels need 48 bytes from byte 54 on, the file holds 43)"},
        {"last row without its padding", [](Bytes* f) { f->resize(f->size() - 1); },
         "its pixel data is truncated (5 x 3 pixels need 48 bytes from byte 54 on, the file holds 47)"},
        {"header cut short", [](Bytes* f) { f->resize(30); }, "it is truncated inside its header (30 of 54 bytes)"},
        {"empty file", [](Bytes* f) { f->clear(); }, "the file is empty"},
        {"width 0", [](Bytes* f) { putLittleEndian(f, 18, 4, 0); },
         "its size of 0 x 3 pixels is not supported (width and height must be positive)"},
        {"negative width", [](Bytes* f) { putLittleEndian(f, 18, 4, uint32_t(-5)); },
         "its size of -5 x 3 pixels is not supported (width and height must be positive)"},
        {"height 0", [](Bytes* f) { putLittleEndian(f, 22, 4, 0); },
         "its size of 5 x 0 pixels is not supported (width and height must be positive)"},
        {"top-down rows (negative height)", [](Bytes* f) { putLittleEndian(f, 22, 4, uint32_t(-3)); },
         "its size of 5 x -3 pixels is not supported (width and height must be positive)"},
        {"height x stride beyond 32 bits",
         [](Bytes* f) {
             // The stride is 3 * 2147483647 = 6442450941, rounded up to 6442450944. Times the
             // height that gives the 13835058048839712768 in the message, which is beyond a signed
             // 64-bit integer and fits only an unsigned one.
             putLittleEndian(f, 18, 4, 0x7FFFFFFF);
             putLittleEndian(f, 22, 4, 0x7FFFFFFF);
         },
         "its size of 2147483647 x 2147483647 pixels does not fit the file (its rows need "
         "13835058048839712768 bytes from byte 54 on, the file holds 48)"},
        {"height x stride wraps to a small 32-bit number",
         [](Bytes* f) {
             // The total of 12884901888 is exactly 3 * 2^32, so in 32 bits it would wrap to 0 and
             // seem to fit into any file. The size must be computed in 64 bits for this refusal to
             // happen.
             putLittleEndian(f, 18, 4, 0x40000000); // stride 3 * 2^30, times 4 is 12 * 2^30
             putLittleEndian(f, 22, 4, 4);
         },
         "its size of 1073741824 x 4 pixels does not fit the file (its rows need 12884901888 bytes "
         "from byte 54 on, the file holds 48)"},
        {"rows larger than the file", [](Bytes* f) { putLittleEndian(f, 22, 4, 1000); },
         "its size of 5 x 1000 pixels does not fit the file (its rows need 16000 bytes from byte 54 on, "
         "the file holds 48)"},
        {"bfOffBits past the end", [](Bytes* f) { putLittleEndian(f, 10, 4, 0xFFFFFFF0); },
         "its pixel data would start at byte 4294967280, past the end of the file (102 bytes)"},
        {"bfOffBits just past the end", [](Bytes* f) { putLittleEndian(f, 10, 4, 103); },
         "its pixel data would start at byte 103, past the end of the file (102 bytes)"},
        {"bfOffBits leaving too few bytes", [](Bytes* f) { putLittleEndian(f, 10, 4, 60); },
         "its size of 5 x 3 pixels does not fit the file (its rows need 48 bytes from byte 60 on, "
         "the file holds 42)"},
    };
    std::string original = dir.path("valid.bmp");
    ASSERT_TRUE(save(original, 5, 3, gradientImage(5, 3)));
    // Shows that the unspoiled file loads, so each refusal below comes from the one change made to
    // it.
    ASSERT_TRUE(load(original).ok);
    for (const Spoiled& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes file = readBytes(original);
        c.spoil(&file);
        std::string path = dir.path("spoiled.bmp");
        writeFile(path, file);
        Loaded back = load(path);
        EXPECT_FALSE(back.ok);
        EXPECT_EQ(back.error, c.reason);
        EXPECT_EQ(back.width, -7) << "width output written on failure";
        EXPECT_EQ(back.height, -7) << "height output written on failure";
    }
}

TEST_F(BmpFileTest, RefusesPathsThatAreNoFileAndSaysWhy) {
    struct NoFile {
        std::string path;
        const char* reason;
    };
    const NoFile cases[] = {
        {dir.path("missing.bmp"), "cannot open it (No such file or directory)"},
        {dir.path("missing.bmp/inside.bmp"), "cannot open it (No such file or directory)"},
        {dir.dir().string(), "it is a directory, not a file"},
        {"/dev/null", "it is not a regular file"},
    };
    for (const NoFile& c : cases) {
        SCOPED_TRACE(c.path);
        Loaded back = load(c.path);
        EXPECT_FALSE(back.ok);
        EXPECT_EQ(back.error, c.reason);
    }
    int32_t width = 0, height = 0;
    std::string error;
    unsigned char* pixels = nullptr;
    EXPECT_FALSE(loadBmp24(nullptr, width, height, pixels, error));
    EXPECT_EQ(error, "no path given");
    EXPECT_EQ(pixels, nullptr);
}

// A texture's name may be a named pipe that nobody writes: the reader must not
// wait for a writer. (Should it wait, a writer is let in so the test can end.)
TEST_F(BmpFileTest, RefusesANamedPipeWithoutWaitingForAWriter) {
    const std::string pipe = dir.path("wood.bmp");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    // The load runs on its own thread so that the test can time it. Called directly, a reader that
    // blocks on the pipe would hang the whole test program.
    auto loading = std::async(std::launch::async, [&] { return load(pipe); });
    const bool waited = loading.wait_for(std::chrono::seconds(5)) != std::future_status::ready;
    // Opening the write end releases a reader blocked in open, and closing it at once gives that
    // reader an end of file. Without this, get() below would wait forever.
    if (waited)
        close(open(pipe.c_str(), O_WRONLY));
    const Loaded back = loading.get();
    EXPECT_FALSE(waited) << "the load waited for a writer";
    EXPECT_FALSE(back.ok);
    EXPECT_EQ(back.error, "it is not a regular file");
}

TEST_F(BmpFileTest, SaveRefusesImagesWithoutPixelsAndLeavesExistingFile) {
    struct Refused {
        int width;
        int height;
        bool withBuffer;
    };
    const Refused cases[] = {{0, 3, true}, {3, 0, true}, {-2, 3, true}, {3, -2, true}, {2, 2, false},
                             // 40000 x 40000 needs more than the 32-bit bfSize can say
                             {40000, 40000, true}};
    std::string path = dir.path("kept.bmp");
    ASSERT_TRUE(save(path, 2, 2, gradientImage(2, 2)));
    const Bytes before = readBytes(path);
    const Bytes pixels = gradientImage(3, 3);
    for (const Refused& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string error;
        EXPECT_FALSE(saveBmp24(path.c_str(), c.width, c.height, c.withBuffer ? pixels.data() : nullptr, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(readBytes(path), before);
    }
}

TEST_F(BmpFileTest, SaveReplacesAnExistingFile) {
    std::string path = dir.path("replaced.bmp");
    // Longer than the 154 bytes of the new file, so any leftover tail of the old content would
    // show in the size.
    writeFile(path, Bytes(500, 0x77));
    ASSERT_TRUE(save(path, letterWidth, letterHeight, letterBottomUp()));
    EXPECT_EQ(readBytes(path).size(), 154u);
    EXPECT_EQ(load(path).pixels, letterBottomUp());
}

TEST_F(BmpFileTest, SaveReportsWhyTheFileCouldNotBeWritten) {
    std::string error;
    std::string inMissingDir = dir.path("no/such/dir/x.bmp");
    EXPECT_FALSE(saveBmp24(inMissingDir.c_str(), 2, 2, gradientImage(2, 2).data(), error));
    EXPECT_EQ(error, "No such file or directory");

    // The rename over a directory fails after all was written: nothing may be left behind.
    std::string directory = dir.path("taken");
    fs::create_directory(directory);
    writeFile(directory + "/inside", Bytes(3, 1));
    error.clear();
    EXPECT_FALSE(saveBmp24(directory.c_str(), 2, 2, gradientImage(2, 2).data(), error));
    EXPECT_EQ(error, "Is a directory");
    EXPECT_TRUE(fs::is_directory(directory));
    EXPECT_EQ(readBytes(directory + "/inside"), Bytes(3, 1));
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.dir()))
        entries += entry.path().filename() != "taken";
    EXPECT_EQ(entries, 0) << "a temporary file was left beside the target";
}

// The row buffer is the writer's one allocation: without memory for it the save says
// so, and neither the file nor a temporary is made.
TEST_F(BmpFileTest, SaveWithoutMemoryForARowSaysSoAndMakesNoFile) {
    const int32_t width = 100000000;  // rows of 300 MB
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    void* mapped = mmap(nullptr, rowBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    const std::string path = dir.path("wide.bmp");
    std::string error;
    bool saved = true;
    {
        AddressSpaceLimit limit(addressSpaceInUse() + (64u << 20));
        saved = saveBmp24(path.c_str(), width, 1, static_cast<const unsigned char*>(mapped), error);
    }
    munmap(mapped, rowBytes);
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, "out of memory");
    EXPECT_TRUE(fs::is_empty(dir.dir())) << "a file or a temporary was left behind";
}

class ImageMagickTest : public BmpFileTest {
protected:
    // A fatal failure here keeps googletest from running the test body. A missing ImageMagick
    // therefore shows as a failed test, not as a skipped one.
    void SetUp() override {
        ASSERT_TRUE(imageMagickFound()) << "ImageMagick (convert-im6) was not found when the build was "
                                           "configured; it is needed to check the BMP files: "
                                        << imageMagick();
    }
};

TEST_F(ImageMagickTest, DecodesTheLetterAsDrawn) {
    std::string path = dir.path("letter.bmp");
    ASSERT_TRUE(save(path, letterWidth, letterHeight, letterBottomUp()));
    // The expected picture comes straight from the drawing, without flipRows, so row order and
    // channel order are checked against something that went through neither flip nor file.
    EXPECT_EQ(decodeWithImageMagick(dir, path), letterTopDown());
}

TEST_F(ImageMagickTest, DecodesWhatWeWrite) {
    for (const SizeCase& c : sizeCases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::string path = dir.path("ours.bmp");
        const Bytes pixels = imageFor(c);
        ASSERT_TRUE(save(path, c.width, c.height, pixels));
        EXPECT_EQ(decodeWithImageMagick(dir, path), flipRows(pixels, c.width, c.height));
    }
}

TEST_F(ImageMagickTest, WeReadWhatItWrites) {
    struct Format {
        const char* output;
        uint32_t infoSize;
        uint32_t pixelOffset;
    };
    // The offsets are the 14 bytes of file header plus the info header: 14 + 40 = 54 and 14 + 124
    // = 138.
    const Format formats[] = {
        {"BMP3:", 40, 54},   // BITMAPINFOHEADER
        {"BMP:", 124, 138},  // BITMAPV5HEADER in front of the rows
    };
    for (const Format& format : formats) {
        for (const SizeCase& c : sizeCases) {
            SCOPED_TRACE(std::string(format.output) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
            const Bytes pixels = imageFor(c);
            std::string path = dir.path("theirs.bmp");
            // ImageMagick takes the top row first, so the pixels are flipped on the way in and the
            // load must return them unflipped. TrueColor is asked for because an image of few
            // colours, such as the two-coloured letter, could otherwise be stored with a palette.
            ASSERT_TRUE(encodeWithImageMagick(dir, flipRows(pixels, c.width, c.height), c.width, c.height,
                                              "-type TrueColor", format.output + path));
            Bytes file = readBytes(path);
            // These three checks confirm that the encoder produced the layout this case is about.
            // Otherwise a load could succeed without the longer header ever having been read.
            ASSERT_EQ(littleEndianAt(file, 28, 2), 24u) << "ImageMagick wrote no 24-bit file";
            ASSERT_EQ(littleEndianAt(file, 14, 4), format.infoSize);
            ASSERT_EQ(littleEndianAt(file, 10, 4), format.pixelOffset);
            Loaded back = load(path);
            ASSERT_TRUE(back.ok);
            EXPECT_EQ(back.width, c.width);
            EXPECT_EQ(back.height, c.height);
            EXPECT_EQ(back.pixels, pixels);
        }
    }
}

TEST_F(ImageMagickTest, PaletteAndAlphaFilesAreRefused) {
    struct Format {
        const char* options;
        const char* output;
        uint32_t bitCount;
    };
    const Format formats[] = {
        {"-type Palette -compress None", "BMP3:", 8},
        {"-alpha on -type TrueColorAlpha", "BMP:", 32},
    };
    // 64 shades, so that the palette file needs 8 bits per pixel.
    Bytes topDown;
    // The first channel runs from 0 to 252 and the last from 255 down to 3, so all 64 pixels of
    // the 8 x 8 image differ. A 4-bit palette holds only 16 colours.
    for (int i = 0; i < 64; ++i)
        topDown.insert(topDown.end(), {static_cast<unsigned char>(4 * i), 0, static_cast<unsigned char>(255 - 4 * i)});
    for (const Format& format : formats) {
        SCOPED_TRACE(format.options);
        std::string path = dir.path("other.bmp");
        ASSERT_TRUE(encodeWithImageMagick(dir, topDown, 8, 8, format.options, format.output + path));
        // Confirms the bit depth in the file first, so that the refusal below is about the depth
        // and the number in the expected message is the one really stored.
        ASSERT_EQ(littleEndianAt(readBytes(path), 28, 2), format.bitCount);
        Loaded back = load(path);
        EXPECT_FALSE(back.ok);
        EXPECT_EQ(back.error, "it has " + std::to_string(format.bitCount) + " bits per pixel instead of 24");
    }
}

} // namespace
