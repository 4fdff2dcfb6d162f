// Start-up loading of the texture table: good files load silently, a file missing
// from the working directory comes from the data folder, and each bad file is
// named once on standard error with its reason and left unused, without a crash.
#include "image/bmp.h"
#include "lamp/textures.h"

#include <gtest/gtest.h>
#include <optional>
#include "support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ExpectedSlot {
    const char* fileName;
    int32_t side;
};

// The table as the program must hold it: files in loading order and their sides.
const ExpectedSlot table[TextureCount] = {
    {"wood.bmp", 256}, {"monster.bmp", 512}, {"old_man.bmp", 256},
    {"nemo.bmp", 512}, {"front.bmp", 512},   {"steel.bmp", 512},
};

// Bytes that can be computed again for comparison. Without the i / 1531 term the pattern would
// repeat every 256 bytes, and since a row of 256 pixels is 768 bytes, all rows would be alike and
// a swap of rows would not show.
Bytes patternImage(int32_t width, int32_t height, int seed) {
    Bytes pixels(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<unsigned char>((i * 7 + seed * 31 + i / 1531) & 0xFF);
    return pixels;
}

// Runs the test in a fresh working directory holding six good texture files,
// with an empty data folder of its own.
class TexturesTest : public ::testing::Test {
public:
    void SetUp() override { startInFreshDirectory(); }

    // Also called in the middle of a test to start over. The order matters: the process first
    // leaves the old directory, then emplace deletes that one and makes a new one, and only then
    // is the new one entered. dataDir is not renewed, so files put there stay for the whole test.
    void startInFreshDirectory() {
        inWorkDir.reset();
        workDir.emplace();
        inWorkDir.emplace(workDir->dir());
        for (int id = 0; id < TextureCount; ++id)
            writeTexture(table[id].fileName, table[id].side, table[id].side);
    }

    void writeTexture(const char* name, int32_t width, int32_t height) {
        std::string error;
        ASSERT_TRUE(saveBmp24(name, width, height, patternImage(width, height, width + height).data(),
                              error))
            << error;
    }

    // What loadTextures printed on standard error.
    std::string loadAndCaptureErrors() {
        ::testing::internal::CaptureStderr();
        loadTextures(dataDir.dir().string());
        return ::testing::internal::GetCapturedStderr();
    }

    // The reason given when both places were searched; with an empty data folder name the message
    // ends after "working directory" instead.
    std::string missingText() const {
        return "the file is missing from the working directory and from " + dataDir.dir().string();
    }

    // Passed to loadTextures explicitly, so what the tests expect does not depend on the program's
    // own data folder.
    TempDir dataDir;
    // Declared in this order so the working directory is left before it is removed.
    std::optional<TempDir> workDir;
    std::optional<WorkingDirectory> inWorkDir;
};

TEST_F(TexturesTest, GoodFilesLoadSilentlyInTableOrder) {
    EXPECT_EQ(loadAndCaptureErrors(), "");
    for (int id = 0; id < TextureCount; ++id) {
        const TextureSlot& slot = textureSlot(TextureId(id));
        SCOPED_TRACE(table[id].fileName);
        EXPECT_STREQ(slot.fileName, table[id].fileName);
        EXPECT_TRUE(slot.usable);
        EXPECT_EQ(slot.side, table[id].side);
        EXPECT_EQ(slot.uploadSide, table[id].side);
        // Must stop the test here, as the comparison below reads through the pointer.
        ASSERT_NE(slot.pixels, nullptr);
        const int32_t side = table[id].side;
        // 2 * side is the width + height that writeTexture used as seed for this square file.
        Bytes expected = patternImage(side, side, 2 * side);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), slot.pixels)) << "pixels differ from the file";
    }
}

// Both files differ from their table sides, in opposite directions: monster.bmp shrinks from 512
// to 256 and its upload side follows, while wood.bmp grows from 256 to 512 and its upload side
// stays at 256.
TEST_F(TexturesTest, OnlyTheRugTakesItsUploadSideFromItsFile) {
    writeTexture("monster.bmp", 256, 256);
    writeTexture("wood.bmp", 512, 512);
    EXPECT_EQ(loadAndCaptureErrors(), "");
    const TextureSlot& rug = textureSlot(MonsterTexture);
    EXPECT_TRUE(rug.usable);
    EXPECT_EQ(rug.side, 256);
    EXPECT_EQ(rug.uploadSide, 256);
    const TextureSlot& wood = textureSlot(WoodTexture);
    EXPECT_TRUE(wood.usable) << "a larger file holds all the bytes of the upload";
    EXPECT_EQ(wood.side, 512);
    EXPECT_EQ(wood.uploadSide, 256);
}

TEST_F(TexturesTest, EachBadFileIsNamedOnceAndLeftUnused) {
    struct BadFile {
        TextureId id;
        // A plain function pointer, so the lambdas capture nothing and get the fixture as an
        // argument. They call writeTexture through it, which is why the fixture's members are
        // public.
        void (*spoil)(TexturesTest*, const char*);
        const char* message;
    };
    const BadFile cases[] = {
        {NemoTexture,
         [](TexturesTest*, const char* name) {
             // The whole file is 54 + 786432 = 786486 bytes. Half of that is 393243, and without
             // the 54 header bytes 393189 remain, the number in the message.
             Bytes file = readBytes(name);
             file.resize(file.size() / 2);
             writeFile(name, file);
         },
         "Texture \"nemo.bmp\" not used: its pixel data is truncated (512 x 512 pixels need 786432 "
         "bytes from byte 54 on, the file holds 393189); its surfaces are drawn untextured.\n"},
        {SteelTexture,
         [](TexturesTest*, const char* name) {
             Bytes file = readBytes(name);
             // The depth is a little-endian 16-bit field, so changing its low byte turns 24 into
             // 32. The pixel data keeps its length.
             file[28] = 32; // bits per pixel
             writeFile(name, file);
         },
         "Texture \"steel.bmp\" not used: it has 32 bits per pixel instead of 24; "
         "its surfaces are drawn untextured.\n"},
        {FrontTexture,
         [](TexturesTest*, const char* name) {
             // The file has to go first, because a directory cannot be created over it.
             fs::remove(name);
             fs::create_directory(name);
         },
         "Texture \"front.bmp\" not used: it is a directory, not a file; its surfaces are drawn untextured.\n"},
        {WoodTexture, [](TexturesTest*, const char* name) { writeFile(name, std::string("P6\n1 1\n255\n...")); },
         "Texture \"wood.bmp\" not used: it is not a BMP file (it does not start with \"BM\"); "
         "its surfaces are drawn untextured.\n"},
        {WoodTexture, [](TexturesTest*, const char* name) { writeFile(name, std::string()); },
         "Texture \"wood.bmp\" not used: the file is empty; its surfaces are drawn untextured.\n"},
        {FrontTexture, [](TexturesTest* t, const char* name) { t->writeTexture(name, 512, 256); },
         "Texture \"front.bmp\" not used: it is 512 x 256 pixels, not square; its surfaces are drawn untextured.\n"},
        {OldManTexture, [](TexturesTest* t, const char* name) { t->writeTexture(name, 128, 128); },
         "Texture \"old_man.bmp\" not used: it is 128 x 128 pixels, smaller than 256 x 256; "
         "its surfaces are drawn untextured.\n"},
        {SteelTexture, [](TexturesTest* t, const char* name) { t->writeTexture(name, 511, 511); },
         "Texture \"steel.bmp\" not used: it is 511 x 511 pixels, smaller than 512 x 512; "
         "its surfaces are drawn untextured.\n"},
        {MonsterTexture, [](TexturesTest* t, const char* name) { t->writeTexture(name, 300, 300); },
         "Texture \"monster.bmp\" not used: it is 300 x 300 pixels, and its side must be a power of two of at "
         "least 4; its surfaces are drawn untextured.\n"},
    };
    for (const BadFile& c : cases) {
        const char* name = table[c.id].fileName;
        SCOPED_TRACE(c.message);
        // Gives each case six good files again, so that the one spoiled next is the only bad one.
        startInFreshDirectory();
        c.spoil(this, name);
        // Compares everything printed, so a second message, or one about another slot, fails too.
        EXPECT_EQ(loadAndCaptureErrors(), c.message);
        for (int id = 0; id < TextureCount; ++id) {
            // Each round loads into the same table, so a slot spoiled in one round must recover in
            // the next: nemo.bmp is unusable after the first case and usable after the second.
            const TextureSlot& slot = textureSlot(TextureId(id));
            EXPECT_EQ(slot.usable, id != c.id) << table[id].fileName;
            EXPECT_EQ(slot.pixels != nullptr, id != c.id) << table[id].fileName;
        }
        // The test opens no window, so useTexture has to refuse such a slot without one.
        EXPECT_FALSE(useTexture(c.id)) << "an unusable texture is never bound";
    }
}

TEST_F(TexturesTest, AFileMissingHereComesFromTheDataFolder) {
    // A rename works only within one file system; both directories are created under the same
    // temporary folder.
    fs::rename("monster.bmp", dataDir.path("monster.bmp"));
    EXPECT_EQ(loadAndCaptureErrors(), "");
    EXPECT_TRUE(textureSlot(MonsterTexture).usable);
    EXPECT_EQ(textureSlot(MonsterTexture).side, 512);

    // Now wood.bmp is in neither place, while monster.bmp still comes from dataDir, so one message
    // is expected.
    fs::remove("wood.bmp");
    EXPECT_EQ(loadAndCaptureErrors(), "Texture \"wood.bmp\" not used: " + missingText() +
                                          "; its surfaces are drawn untextured.\n");
    EXPECT_FALSE(textureSlot(WoodTexture).usable);
    EXPECT_TRUE(textureSlot(MonsterTexture).usable);

    // Without a data folder known (the program's own location unreadable), only here counts.
    ::testing::internal::CaptureStderr();
    // The copy of monster.bmp in dataDir is out of reach now, so it is reported as well, after
    // wood.bmp as in the table.
    loadTextures("");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Texture \"wood.bmp\" not used: the file is missing from the working directory; its surfaces "
              "are drawn untextured.\n"
              "Texture \"monster.bmp\" not used: the file is missing from the working directory; its surfaces "
              "are drawn untextured.\n");
}

TEST_F(TexturesTest, AFileHereWinsOverTheDataFolderEvenWhenBad) {
    writeTexture("old_man.bmp", 128, 128);
    // A 512 x 512 image under the missing slot's name would be large enough for its 256 upload.
    // Had the loader fallen back to it, the load would be silent and the slot usable.
    fs::copy_file(workDir->path("front.bmp"), dataDir.path("old_man.bmp"));
    EXPECT_EQ(loadAndCaptureErrors(), "Texture \"old_man.bmp\" not used: it is 128 x 128 pixels, smaller than "
                                      "256 x 256; its surfaces are drawn untextured.\n");
    EXPECT_FALSE(textureSlot(OldManTexture).usable);
}

TEST_F(TexturesTest, ABadFileFromTheDataFolderIsNamedByItsPath) {
    fs::remove("steel.bmp");
    writeFile(dataDir.path("steel.bmp"), std::string());
    // The path stands before the reason, so the reader can tell which copy is bad; a bad file in
    // the working directory is reported by its name alone.
    EXPECT_EQ(loadAndCaptureErrors(), "Texture \"steel.bmp\" not used: " + dataDir.path("steel.bmp") +
                                          ": the file is empty; its surfaces are drawn untextured.\n");
    EXPECT_FALSE(textureSlot(SteelTexture).usable);
}

TEST_F(TexturesTest, AnEmptyWorkingDirectoryTakesAllSixFromTheProgramsDataFolder) {
    for (const ExpectedSlot& slot : table)
        fs::remove(slot.fileName);
    ::testing::internal::CaptureStderr();
    // Called without an argument, so the fixture's empty dataDir plays no part and the files must
    // come from the folder loadTextures picks by itself.
    loadTextures();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    for (int id = 0; id < TextureCount; ++id)
        EXPECT_TRUE(textureSlot(TextureId(id)).usable) << table[id].fileName;
}

TEST_F(TexturesTest, TheShippedImagesAreAllUsable) {
    const char* sourceDir = std::getenv("MODELER_SOURCE_DIR");
    ASSERT_NE(sourceDir, nullptr) << "the test runs from CTest, which names the source directory";
    // Moves on from the fixture's directory without a guard of its own; inWorkDir still returns to
    // the directory it recorded at the start. The six pattern files stay behind, so the shipped
    // ones are read.
    fs::current_path(fs::path(sourceDir) / "data");
    EXPECT_EQ(loadAndCaptureErrors(), "");
    for (int id = 0; id < TextureCount; ++id) {
        EXPECT_TRUE(textureSlot(TextureId(id)).usable) << table[id].fileName;
        EXPECT_EQ(textureSlot(TextureId(id)).side, table[id].side) << table[id].fileName;
    }
}

TEST_F(TexturesTest, NoFilesAtAllStillStarts) {
    for (const ExpectedSlot& slot : table)
        fs::remove(slot.fileName);
    // One message per file, joined in table order, so the comparison checks the order of the
    // reports too.
    std::string expected;
    for (const ExpectedSlot& slot : table)
        expected += std::string("Texture \"") + slot.fileName + "\" not used: " + missingText() +
                    "; its surfaces are drawn untextured.\n";
    EXPECT_EQ(loadAndCaptureErrors(), expected);
    for (int id = 0; id < TextureCount; ++id) {
        const TextureSlot& slot = textureSlot(TextureId(id));
        EXPECT_FALSE(slot.usable);
        EXPECT_EQ(slot.side, table[id].side) << "the side keeps its initial value";
        EXPECT_FALSE(useTexture(TextureId(id)));
    }
}

} // namespace
