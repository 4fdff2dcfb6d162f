// Bitmap snapshot under a real GL context: the captured frame is exactly what
// the view drew, the file decodes to it (ours and ImageMagick's decoder), the
// chosen name is kept, and failed saves keep what was there.
#include "view/bitmap_snapshot.h"

#include "image/bmp.h"
#include "view/modeler_view.h"

#include "support/gl_window.h"

#include <gtest/gtest.h>
#include "support/test_files.h"

#include <FL/Fl_Window.H>
#include <GL/gl.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Pixels = std::vector<unsigned char>;

// Odd sizes: rows of width x 3 bytes are no multiple of 4, which shows a wrong pack alignment.
constexpr int kViewWidth = 101;
constexpr int kViewHeight = 67;

struct Patch {
    int x0, y0, x1, y1;       // pixels, from the bottom left, x1 and y1 excluded
    unsigned char r, g, b;
};

// An asymmetric picture: red bottom left, blue top right, a thin green right
// column and a one-row band, so that flips and channel swaps show.
const Patch kPatches[] = {
    {0, 0, 20, 10, 255, 0, 0},
    {kViewWidth - 30, kViewHeight - 15, kViewWidth, kViewHeight, 0, 0, 255},
    {kViewWidth - 1, 0, kViewWidth, kViewHeight, 0, 255, 0},
    {5, 30, 90, 31, 10, 128, 250},
};

// The picture as RGB rows, bottom row first, on the black that the frame clears to.
Pixels expectedPicture() {
    Pixels pixels(static_cast<size_t>(kViewWidth) * kViewHeight * 3, 0);
    for (const Patch& p : kPatches)
        for (int y = p.y0; y < p.y1; ++y)
            for (int x = p.x0; x < p.x1; ++x) {
                unsigned char* at = &pixels[(static_cast<size_t>(y) * kViewWidth + x) * 3];
                at[0] = p.r;
                at[1] = p.g;
                at[2] = p.b;
            }
    return pixels;
}

// A model view that draws the picture, pixel for pixel, after the common frame set-up.
class PictureView : public ModelerView {
public:
    PictureView(int x, int y) : ModelerView(x, y, kViewWidth, kViewHeight, nullptr) {}

    // Each patch is a scissored clear: exact pixels without any rasterisation rule.
    void draw() override {
        ModelerView::draw();
        ++draws;
        glEnable(GL_SCISSOR_TEST);
        for (const Patch& p : kPatches) {
            glScissor(p.x0, p.y0, p.x1 - p.x0, p.y1 - p.y0);
            glClearColor(p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
    }

    int draws = 0;
};

std::string runCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        pclose(pipe);
    }
    return output;
}

// ImageMagick's decoding of a BMP file as RGB rows, bottom row first; empty on failure.
Pixels decodeWithImageMagick(const std::string& bmpPath, const std::string& ppmPath) {
    std::string command = std::string("'") + IMAGEMAGICK_CONVERT + "' 'bmp:" + bmpPath + "' 'ppm:" +
                          ppmPath + "' 2>&1";
    std::string messages = runCommand(command);
    std::ifstream in(ppmPath, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255) {
        ADD_FAILURE() << "ImageMagick gave no binary PPM: " << messages;
        return {};
    }
    in.get();  // the single whitespace after the header
    const size_t row = static_cast<size_t>(width) * 3;
    std::vector<char> topDown(row * height);
    in.read(topDown.data(), static_cast<std::streamsize>(topDown.size()));
    Pixels bottomUp(topDown.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(&topDown[(height - 1 - y) * row], row, &bottomUp[y * row]);
    return bottomUp;
}

// A model window larger than its view, shown and drawn, and a second GL window
// whose context is made current before each snapshot.
class SnapshotTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        modelWindow = new Fl_Window(160, 120, "Model");
        view = new PictureView(7, 9);
        modelWindow->end();
        modelWindow->show();
        view->show();
        pumpUntil([] { return view->shown() && view->draws > 0; }, 20.0);
        other = new TestGlWindow(40, 30);
    }
    static void TearDownTestSuite() {
        delete other;
        delete modelWindow;
        other = nullptr;
        modelWindow = nullptr;
        view = nullptr;
    }
    void SetUp() override {
        ASSERT_GT(view->draws, 0) << "the view was never drawn";
        other->make_current();  // the snapshot must not read whatever context is current
    }

    static Fl_Window* modelWindow;
    static PictureView* view;
    static TestGlWindow* other;
    TempDir dir;
};

Fl_Window* SnapshotTest::modelWindow = nullptr;
PictureView* SnapshotTest::view = nullptr;
TestGlWindow* SnapshotTest::other = nullptr;

TEST_F(SnapshotTest, CaptureIsOneFrameOfTheViewAtItsSize) {
    // Defaults in the view's context, so that the capture has to set them, and a
    // read buffer other than the one it reads.
    view->make_current();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_FRONT);
    other->make_current();

    const int drawsBefore = view->draws;
    int width = 0, height = 0;
    Pixels pixels = captureViewFrame(*view, width, height);
    EXPECT_EQ(view->draws, drawsBefore + 1);
    EXPECT_EQ(width, kViewWidth);
    EXPECT_EQ(height, kViewHeight);
    EXPECT_TRUE(pixels == expectedPicture()) << "the capture differs from the frame drawn";

    // The pack settings and the read buffer are put back as they were.
    view->make_current();
    GLint alignment = 0, rowLength = 0, readBuffer = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    EXPECT_EQ(alignment, 4);
    EXPECT_EQ(rowLength, 0);
    EXPECT_EQ(readBuffer, GL_FRONT);
    glReadBuffer(GL_BACK);
}

TEST_F(SnapshotTest, FileKeepsTheNameAndDecodesToTheFrame) {
    const std::string path = dir.path("shot");  // typed without ".bmp"
    const int drawsBefore = view->draws;
    std::string error;
    ASSERT_TRUE(saveViewSnapshot(*modelWindow, *view, path.c_str(), error)) << error;
    EXPECT_EQ(view->draws, drawsBefore + 1);
    EXPECT_EQ(dir.names(), std::set<std::string>{"shot"});
    EXPECT_TRUE(modelWindow->shown());

    int32_t width = 0, height = 0;
    unsigned char* loadedPixels = nullptr;
    std::string loadError;
    ASSERT_TRUE(loadBmp24(path.c_str(), width, height, loadedPixels, loadError)) << loadError;
    std::unique_ptr<unsigned char[]> loaded(loadedPixels);
    ASSERT_EQ(width, kViewWidth);
    ASSERT_EQ(height, kViewHeight);
    const Pixels expected = expectedPicture();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), loaded.get()))
        << "our decoder reads back another picture";

    EXPECT_EQ(runCommand(std::string("'") + IMAGEMAGICK_CONVERT + "' 'bmp:" + path +
                         "' -format '%w %h' info:"),
              std::to_string(kViewWidth) + " " + std::to_string(kViewHeight));
    EXPECT_TRUE(decodeWithImageMagick(path, dir.path("decoded.ppm")) == expected)
        << "ImageMagick reads back another picture";
}

TEST_F(SnapshotTest, FailedSaveKeepsTheOldFile) {
    enum class Failure { MissingDirectory, UnderARegularFile, TargetIsADirectory, WriteError };
    const struct {
        const char* name;
        Failure failure;
    } cases[] = {
        {"missing directory", Failure::MissingDirectory},
        {"under a regular file", Failure::UnderARegularFile},
        {"a directory of that name", Failure::TargetIsADirectory},
        {"write error part way", Failure::WriteError},
    };
    const std::string oldBytes = "BM an older snapshot";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir local;
        const std::string old = local.path("old.bmp");
        writeFile(old, oldBytes);
        fs::create_directory(local.path("folder.bmp"));
        std::string target = old;
        if (c.failure == Failure::MissingDirectory)
            target = local.path("missing/shot.bmp");
        if (c.failure == Failure::UnderARegularFile)
            target = local.path("old.bmp/shot.bmp");
        if (c.failure == Failure::TargetIsADirectory)
            target = local.path("folder.bmp");

        std::string error;
        bool saved = false;
        {
            std::optional<FileSizeLimit> limit;
            if (c.failure == Failure::WriteError)
                limit.emplace(1000);  // the snapshot needs about 20 kB
            saved = saveViewSnapshot(*modelWindow, *view, target.c_str(), error);
        }
        EXPECT_FALSE(saved);
        EXPECT_FALSE(error.empty()) << "the caller needs a reason to show";
        EXPECT_EQ(readFile(old), oldBytes);
        EXPECT_EQ(local.names(), (std::set<std::string>{"folder.bmp", "old.bmp"}));
    }
}

} // namespace
