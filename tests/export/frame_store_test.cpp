// The frame store without a display: frames of several kinds back in their
// order and bytes, the room they take, and the failures it names.
#include "export/video/frame_store.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 97, kHeight = 61;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3;

using Frame = std::vector<uint8_t>;

// Frame k of a kind: each frame other, so that one out of place shows.
struct FrameKind {
    const char* name;
    std::function<Frame(int k)> make;
    bool compresses;  // to a quarter of its bytes or less
};

// A wall shading to the right in steps of a few pixels, as lighting at 8 bits a
// channel shades the rendered room, and a box moving across it.
Frame shaded(int k) {
    Frame frame(kFrameBytes);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* p = &frame[(size_t(y) * kWidth + x) * 3];
            const bool box = x >= 3 * k && x < 3 * k + 20 && y > 10 && y < 40;
            p[0] = box ? 200 : uint8_t(40 + x / 6);
            p[1] = box ? 30 : uint8_t(60 + y / 6);
            p[2] = uint8_t(90 + k);
        }
    return frame;
}

Frame noise(int k) {  // no two bytes alike: it cannot be compressed
    std::mt19937 random(unsigned(k) + 1);
    Frame frame(kFrameBytes);
    for (uint8_t& byte : frame)
        byte = uint8_t(random());
    return frame;
}

const FrameKind kKinds[] = {
    {"one colour", [](int k) { return Frame(kFrameBytes, uint8_t(10 * k)); }, true},
    {"shaded with a moving box", shaded, true},
    {"noise", noise, false},
};

TEST(FrameStore, FramesComeBackInTheirOrderWithTheirBytes) {
    const int frames = 12;
    for (const FrameKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        FrameStore store;
        std::string error;
        ASSERT_TRUE(store.open(kFrameBytes, "the test's frames", error)) << error;
        for (int k = 0; k < frames; ++k)
            ASSERT_TRUE(store.keep(kind.make(k).data(), error)) << error;
        if (kind.compresses) {
            EXPECT_LE(store.storedBytes(), int64_t(frames * kFrameBytes / 4));
        }
        ASSERT_TRUE(store.rewind(error)) << error;
        Frame back(kFrameBytes);
        for (int k = 0; k < frames; ++k) {
            ASSERT_TRUE(store.readNext(back.data(), error)) << error;
            EXPECT_TRUE(back == kind.make(k)) << "frame " << k;
        }
        EXPECT_FALSE(store.readNext(back.data(), error));
        EXPECT_EQ(error, "cannot read back the test's frames: the temporary file ends early");
    }
}

// TMPDIR for the scope, put back after.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const std::string& folder) {
        const char* before = std::getenv("TMPDIR");
        had = before != nullptr;
        previous = before ? before : "";
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolder() {
        if (had)
            setenv("TMPDIR", previous.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

private:
    bool had = false;
    std::string previous;
};

TEST(FrameStore, ItsFileIsInTmpdirAndNamesTheFolderItCannotBeMadeIn) {
    TempDir dir;
    {
        TemporaryFolder folder(dir.dir().string());
        FrameStore store;
        std::string error;
        ASSERT_TRUE(store.open(kFrameBytes, "the test's frames", error)) << error;
        ASSERT_TRUE(store.keep(shaded(0).data(), error)) << error;
        EXPECT_TRUE(dir.names().empty()) << "the file has a name";
    }
    const std::string missing = dir.path("missing");
    TemporaryFolder folder(missing);
    FrameStore store;
    std::string error;
    EXPECT_FALSE(store.open(kFrameBytes, "the test's frames", error));
    EXPECT_EQ(error, "cannot keep the test's frames in " + missing + ": No such file or directory");
}

}  // namespace
