// The PNG picture file: its header (8-bit RGB, no interlace), rows upright and
// channels in order as libpng's own reader and ImageMagick decode them, odd
// sizes, and a failed save that leaves the file that was there.
#include "image/png_file.h"

#include "support/test_files.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// An image whose bytes differ from pixel to pixel and channel to channel.
Bytes gradientImage(int width, int height) {
    Bytes pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            pixels.push_back(static_cast<unsigned char>(40 * x + 3 * y + 1));
            pixels.push_back(static_cast<unsigned char>(90 + 7 * x + 50 * y));
            pixels.push_back(static_cast<unsigned char>(250 - 11 * x - 17 * y));
        }
    return pixels;
}

// A red "F" on blue, top row first: no symmetry, so a flip or a red/blue swap shows.
Bytes letterTopDown() {
    const char* const rows[] = {"RRRRR.", "R.....", "RRRR..", "R.....", "R....."};
    Bytes rgb;
    for (const char* row : rows)
        for (int x = 0; x < 6; ++x)
            rgb.insert(rgb.end(), {static_cast<unsigned char>(row[x] == 'R' ? 255 : 0), 0,
                                   static_cast<unsigned char>(row[x] == 'R' ? 0 : 255)});
    return rgb;
}

// Swaps top-down and bottom-up row order.
Bytes flipRows(const Bytes& pixels, int width, int height) {
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    Bytes flipped;
    for (int y = height - 1; y >= 0; --y)
        flipped.insert(flipped.end(), pixels.begin() + y * rowBytes,
                       pixels.begin() + (y + 1) * rowBytes);
    return flipped;
}

uint32_t bigEndianAt(const Bytes& bytes, size_t at) {
    return uint32_t(bytes.at(at)) << 24 | uint32_t(bytes.at(at + 1)) << 16 |
           uint32_t(bytes.at(at + 2)) << 8 | bytes.at(at + 3);
}

struct Decoded {
    bool ok = false;
    uint32_t width = 0, height = 0;
    Bytes topDown;  // RGB, top row first
    std::string error;
};

// The file as libpng's simplified reader gives it.
Decoded decodeWithLibpng(const std::string& path) {
    Decoded result;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        result.error = image.message;
        return result;
    }
    image.format = PNG_FORMAT_RGB;
    result.topDown.resize(PNG_IMAGE_SIZE(image));
    result.ok = png_image_finish_read(&image, nullptr, result.topDown.data(), 0, nullptr);
    result.error = image.message;
    result.width = image.width;
    result.height = image.height;
    png_image_free(&image);
    return result;
}

// The pixels as ImageMagick decodes them, top row first.
Bytes decodeWithImageMagick(const TempDir& dir, const std::string& path) {
    const std::string raw = dir.path("decoded.rgb");
    const std::string command =
        std::string(IMAGEMAGICK_CONVERT) + " " + path + " -depth 8 rgb:" + raw + " 2>&1";
    return std::system(command.c_str()) == 0 ? readBytes(raw) : Bytes();
}

bool save(const std::string& path, int width, int height, const unsigned char* pixels,
          std::string& error) {
    SafeFileWriter writer(path.c_str());
    return savePng(writer, width, height, pixels, error);
}

class PngFileTest : public testing::Test {
protected:
    TempDir dir;
};

TEST_F(PngFileTest, DecodersSeeThePictureUprightInEightBitRgbAtOddSizes) {
    ASSERT_EQ(access(IMAGEMAGICK_CONVERT, X_OK), 0)
        << "ImageMagick (convert-im6) was not found when the build was configured";
    const struct {
        int width, height;
        Bytes topDown;
    } cases[] = {
        {6, 5, letterTopDown()},          {1, 1, gradientImage(1, 1)},
        {2, 3, gradientImage(2, 3)},      {3, 2, gradientImage(3, 2)},
        {341, 297, gradientImage(341, 297)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::string path = dir.path("picture.png");
        const Bytes bottomUp = flipRows(c.topDown, c.width, c.height);
        std::string error;
        ASSERT_TRUE(save(path, c.width, c.height, bottomUp.data(), error)) << error;

        // IHDR: width, height, bit depth 8, colour type 2 (RGB), no interlace.
        const Bytes file = readBytes(path);
        ASSERT_GE(file.size(), 33u);
        EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "IHDR");
        EXPECT_EQ(bigEndianAt(file, 16), uint32_t(c.width));
        EXPECT_EQ(bigEndianAt(file, 20), uint32_t(c.height));
        EXPECT_EQ(file[24], 8);
        EXPECT_EQ(file[25], 2);
        EXPECT_EQ(file[28], 0);

        const Decoded decoded = decodeWithLibpng(path);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.width, uint32_t(c.width));
        EXPECT_EQ(decoded.height, uint32_t(c.height));
        EXPECT_EQ(decoded.topDown, c.topDown);
        EXPECT_EQ(decodeWithImageMagick(dir, path), c.topDown);
        EXPECT_EQ(dir.names(), (std::set<std::string>{"picture.png", "decoded.rgb"}));
    }
}

// Whatever fails, the file that was there stays as it was and no temporary is left.
TEST_F(PngFileTest, AFailedSaveSaysWhyAndLeavesTheFileThatWasThere) {
    const std::string path = dir.path("kept.png");
    writeFile(path, "earlier\n");
    const Bytes pixels = gradientImage(300, 300);
    const struct {
        const char* name;
        int width, height;
        const unsigned char* pixels;
        rlim_t fileSizeLimit;  // 0: none
        const char* reason;
    } cases[] = {
        {"no width", 0, 3, pixels.data(), 0, "the image has no pixels"},
        {"a negative height", 3, -2, pixels.data(), 0, "the image has no pixels"},
        {"no buffer", 2, 2, nullptr, 0, "the image has no pixel buffer"},
        {"a width PNG files here do not take", 2000000, 1, pixels.data(), 0, "too large"},
        {"a full disk", 300, 300, pixels.data(), 1000, "File too large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        bool saved = true;
        if (c.fileSizeLimit) {
            FileSizeLimit limit(c.fileSizeLimit);
            saved = save(path, c.width, c.height, c.pixels, error);
        } else {
            saved = save(path, c.width, c.height, c.pixels, error);
        }
        EXPECT_FALSE(saved);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(readFile(path), "earlier\n");
        EXPECT_EQ(dir.names(), std::set<std::string>{"kept.png"});
    }
}

TEST_F(PngFileTest, AWriterThatCouldNotOpenGivesItsReason) {
    const Bytes pixels = gradientImage(2, 2);
    std::string error;
    EXPECT_FALSE(save(dir.path("no/such/folder/a.png"), 2, 2, pixels.data(), error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_TRUE(dir.names().empty());
}

}  // namespace
