// Where texture files are found: the working directory first, even for a bad
// file there; a name missing there from the data folder; the data folder's place
// beside the executable, as in the build tree.
#include "lamp/texture_search.h"

#include <gtest/gtest.h>
#include "support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// A working directory and a data folder, both empty at first.
class TextureSearchTest : public ::testing::Test {
protected:
    // Lies beside "work" under the same temporary root, so a file written here is not visible
    // under a bare name in the working directory.
    std::string dataFolder() const { return root.path("data"); }
    void SetUp() override {
        fs::create_directory(root.path("work"));
        fs::create_directory(dataFolder());
        // Entering the folder is what makes bare names such as "wood.bmp" refer to "work". It has
        // to exist by now, since changing to a missing directory throws.
        inWorkDir.emplace(root.path("work"));
    }
    // Goes back to the previous directory before root is destroyed and its tree deleted.
    void TearDown() override { inWorkDir.reset(); }

    TempDir root;
    std::optional<WorkingDirectory> inWorkDir;
};

TEST_F(TextureSearchTest, EachPlaceIsLookedAtInTurn) {
    struct Case {
        const char* what;
        bool inWorkingDirectory;
        bool inDataFolder;
        TextureOrigin origin;
    };
    const Case cases[] = {
        {"in both", true, true, TextureOrigin::WorkingDirectory},
        {"only in the working directory", true, false, TextureOrigin::WorkingDirectory},
        {"only in the data folder", false, true, TextureOrigin::DataFolder},
        {"in neither", false, false, TextureOrigin::Missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four cases share the two folders, so both copies go before each round. Removing a
        // file that does not exist is no error, which covers the first round.
        fs::remove("wood.bmp");
        fs::remove(dataFolder() + "/wood.bmp");
        if (c.inWorkingDirectory)
            writeFile("wood.bmp", "BM");
        if (c.inDataFolder)
            writeFile(dataFolder() + "/wood.bmp", "BM");
        TextureSource found = findTextureFile("wood.bmp", dataFolder());
        EXPECT_EQ(found.origin, c.origin);
        // A hit in the working directory is reported by the bare name, one in the data folder by
        // folder, slash and name, and a miss by an empty path.
        const std::string expectedPath = c.origin == TextureOrigin::WorkingDirectory ? "wood.bmp"
                                         : c.origin == TextureOrigin::DataFolder
                                             ? dataFolder() + "/wood.bmp"
                                             : "";
        EXPECT_EQ(found.path, expectedPath);
    }
}

TEST_F(TextureSearchTest, AnythingOfThatNameInTheWorkingDirectoryWins) {
    // A file waits in the data folder for every entry below, so a search that passed over the
    // entry would report DataFolder.
    writeFile(dataFolder() + "/wood.bmp", "BM");
    struct Entry {
        const char* what;
        void (*make)();
    };
    const Entry entries[] = {
        {"an empty file", [] { writeFile("wood.bmp", ""); }},
        {"a directory", [] { fs::create_directory("wood.bmp"); }},
        {"a link to nothing", [] { fs::create_symlink("no-such-file.bmp", "wood.bmp"); }},
    };
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.what);
        // The entry of the round before may be a directory, hence remove_all; on a link it removes
        // the link itself.
        fs::remove_all("wood.bmp");
        e.make();
        // For the link to nothing this needs a check of the link itself: one that follows it would
        // find no file and go on to the data folder.
        EXPECT_EQ(findTextureFile("wood.bmp", dataFolder()).origin, TextureOrigin::WorkingDirectory);
    }
}

TEST_F(TextureSearchTest, WithoutADataFolderOnlyTheWorkingDirectoryCounts) {
    // The file does exist in the fixture's folder, so Missing shows that the search goes by the
    // folder it is given.
    writeFile(dataFolder() + "/wood.bmp", "BM");
    EXPECT_EQ(findTextureFile("wood.bmp", "").origin, TextureOrigin::Missing);
    EXPECT_EQ(findTextureFile("wood.bmp", root.path("no-such-folder")).origin, TextureOrigin::Missing);
}

TEST(DataFolder, LiesBesideTheBinFolderOfTheExecutable) {
    // The file name and its folder are dropped and share/vandrel-modeler is added:
    // /usr/bin/modeler gives /usr, then /usr/share/vandrel-modeler.
    EXPECT_EQ(dataFolderOf("/usr/bin/modeler"), "/usr/share/vandrel-modeler");
    EXPECT_EQ(dataFolderOf("/home/ann/apps/vm/bin/modeler"), "/home/ann/apps/vm/share/vandrel-modeler");
    // A bare name has no folder to start from, and the answer is empty, which findTextureFile
    // takes as no data folder.
    EXPECT_EQ(dataFolderOf("modeler"), "");
}

TEST(DataFolder, OfThisTestInTheBuildTreeIsTheSourceData) {
    // Tests build into a folder beside bin/, so the same rule finds the build tree's link.
    const char* source = std::getenv("MODELER_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "the test runs from CTest, which names the source directory";
    const std::string folder = programDataFolder();
    ASSERT_FALSE(folder.empty());
    // Compares the directories themselves, not their spelling, so a path through the build tree's
    // link equals the source path.
    EXPECT_TRUE(fs::equivalent(folder, fs::path(source) / "data")) << folder;
}

} // namespace
