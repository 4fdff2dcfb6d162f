// Saving through a temporary: the target changes only on a successful commit,
// and no temporary is ever left behind.
#include "common/safe_file_writer.h"

#include <gtest/gtest.h>
#include "support/test_files.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(SafeFileWriter, CommitReplacesTheTargetWithPlainFilePermissions) {
    TempDir dir;
    const std::string target = dir.path("out.txt");
    writeFile(target, "an older and longer content\n");
    {
        SafeFileWriter writer(target.c_str());
        ASSERT_NE(writer.stream(), nullptr) << writer.error();
        std::fputs("new\n", writer.stream());
        EXPECT_EQ(readFile(target), "an older and longer content\n") << "replaced before commit";
        ASSERT_TRUE(writer.commit()) << writer.error();
        EXPECT_FALSE(writer.commit()) << "a second commit has nothing to commit";
    }
    EXPECT_EQ(readFile(target), "new\n");
    EXPECT_EQ(dir.names(), std::set<std::string>{"out.txt"});

    // The temporary is created private; the saved file must not stay so.
    mode_t mask = umask(0);
    umask(mask);
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(SafeFileWriter, ReplacingKeepsTheTargetsPermissionsAndLinks) {
    TempDir dir;
    const std::string real = dir.path("real.pos");
    const std::string link = dir.path("link.pos");
    writeFile(real, "old\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, link);

    SafeFileWriter writer(link.c_str());
    ASSERT_NE(writer.stream(), nullptr) << writer.error();
    std::fputs("new\n", writer.stream());
    ASSERT_TRUE(writer.commit()) << writer.error();

    EXPECT_TRUE(fs::is_symlink(link)) << "the link was replaced by a file";
    EXPECT_EQ(readFile(real), "new\n");
    struct stat info {};
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.names(), (std::set<std::string>{"real.pos", "link.pos"}));
}

// Runs body as an unprivileged user when the tests run as root, for whom
// permissions would not count; root is taken back afterwards.
template <typename Body> void asUnprivilegedUser(Body body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    const uid_t nobody = 65534;
    ASSERT_EQ(setresgid(nobody, nobody, 0), 0);
    ASSERT_EQ(setresuid(nobody, nobody, 0), 0);
    body();
    ASSERT_EQ(setresuid(0, 0, 0), 0);
    ASSERT_EQ(setresgid(0, 0, 0), 0);
}

TEST(SafeFileWriter, ReadOnlyTargetIsNotReplaced) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.dir().c_str(), 0777), 0);
    const std::string locked = dir.path("locked.pos");
    const std::string open = dir.path("open.pos");
    writeFile(locked, "keep me\n");
    writeFile(open, "replace me\n");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    ASSERT_EQ(chmod(open.c_str(), 0666), 0);

    asUnprivilegedUser([&] {
        SafeFileWriter refused(locked.c_str());
        EXPECT_EQ(refused.stream(), nullptr);
        EXPECT_EQ(refused.error(), "Permission denied");
        EXPECT_FALSE(refused.commit());

        SafeFileWriter allowed(open.c_str());
        ASSERT_NE(allowed.stream(), nullptr) << allowed.error();
        std::fputs("new\n", allowed.stream());
        EXPECT_TRUE(allowed.commit()) << allowed.error();
    });
    EXPECT_EQ(readFile(locked), "keep me\n");
    EXPECT_EQ(readFile(open), "new\n");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"locked.pos", "open.pos"}));
}

TEST(SafeFileWriter, UncommittedWritesNeverReachTheTarget) {
    enum class Ending { Abandon, Destructor };
    for (Ending ending : {Ending::Abandon, Ending::Destructor}) {
        for (bool targetExists : {true, false}) {
            SCOPED_TRACE(testing::Message() << (ending == Ending::Abandon ? "abandon" : "destructor")
                                            << (targetExists ? ", existing target" : ", new target"));
            TempDir dir;
            const std::string target = dir.path("out.txt");
            if (targetExists)
                writeFile(target, "old\n");
            {
                SafeFileWriter writer(target.c_str());
                ASSERT_NE(writer.stream(), nullptr) << writer.error();
                std::fputs("new\n", writer.stream());
                std::fflush(writer.stream());
                if (ending == Ending::Abandon) {
                    writer.abandon();
                    EXPECT_EQ(writer.stream(), nullptr);
                    EXPECT_FALSE(writer.commit()) << "an abandoned writer cannot commit";
                }
            }
            if (targetExists) {
                EXPECT_EQ(readFile(target), "old\n");
                EXPECT_EQ(dir.names(), std::set<std::string>{"out.txt"});
            } else {
                EXPECT_TRUE(dir.names().empty());
            }
        }
    }
}

TEST(SafeFileWriter, TargetsThatCannotBeCreatedFailWithAReason) {
    TempDir dir;
    writeFile(dir.path("plain"), "x");
    const struct {
        const char* name;
        std::string path;
        bool nullPath;
    } cases[] = {
        {"missing directory", dir.path("missing/out.txt"), false},
        {"under a regular file", dir.path("plain/out.txt"), false},
        {"empty name", "", false},
        {"null name", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SafeFileWriter writer(c.nullPath ? nullptr : c.path.c_str());
        EXPECT_EQ(writer.stream(), nullptr);
        EXPECT_FALSE(writer.error().empty());
        EXPECT_FALSE(writer.commit());
    }
    EXPECT_EQ(dir.names(), std::set<std::string>{"plain"});
    EXPECT_EQ(readFile(dir.path("plain")), "x");
}

TEST(SafeFileWriter, FailedRenameRemovesTheTemporary) {
    // A directory as the target: the temporary is made beside it, the rename fails.
    TempDir dir;
    const std::string target = dir.path("folder");
    fs::create_directory(target);
    writeFile(dir.path("folder/inside"), "kept");

    SafeFileWriter writer(target.c_str());
    ASSERT_NE(writer.stream(), nullptr) << writer.error();
    std::fputs("new\n", writer.stream());
    EXPECT_FALSE(writer.commit());
    EXPECT_FALSE(writer.error().empty());
    EXPECT_EQ(dir.names(), std::set<std::string>{"folder"});
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(readFile(dir.path("folder/inside")), "kept");
}

TEST(SafeFileWriter, WriteErrorFailsTheCommitAndKeepsTheTarget) {
    TempDir dir;
    const std::string target = dir.path("out.txt");
    writeFile(target, "old\n");
    {
        SafeFileWriter writer(target.c_str());
        ASSERT_NE(writer.stream(), nullptr) << writer.error();
        FileSizeLimit limit(16);
        std::fputs(std::string(4000, 'x').c_str(), writer.stream());
        EXPECT_FALSE(writer.commit());
        EXPECT_FALSE(writer.error().empty());
    }
    EXPECT_EQ(readFile(target), "old\n");
    EXPECT_EQ(dir.names(), std::set<std::string>{"out.txt"});
}

} // namespace
