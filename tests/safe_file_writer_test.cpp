// Saving through a temporary: the target changes only on a successful commit,
// and no temporary is ever left behind.
#include "common/safe_file_writer.h"

#include <gtest/gtest.h>
#include "support/test_files.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(SafeFileWriter, CommitReplacesTheTargetWithPlainFilePermissions) {
    std::string why;  // the writer's reason when a call fails
    TempDir dir;
    const std::string target = dir.path("out.txt");
    writeFile(target, "an older and longer content\n");
    {
        SafeFileWriter writer(target.c_str());
        ASSERT_TRUE(writer.opened(why)) << why;
        std::fputs("new\n", writer.stream());
        EXPECT_EQ(readFile(target), "an older and longer content\n") << "replaced before commit";
        ASSERT_TRUE(writer.commit(why)) << why;
        EXPECT_FALSE(writer.commit(why)) << "a second commit has nothing to commit";
        EXPECT_FALSE(writer.opened(why));
        EXPECT_EQ(why, "file not open") << "a committed writer still names its failure";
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
    std::string why;  // the writer's reason when a call fails
    TempDir dir;
    const std::string real = dir.path("real.pos");
    const std::string link = dir.path("link.pos");
    writeFile(real, "old\n");
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, link);

    SafeFileWriter writer(link.c_str());
    ASSERT_TRUE(writer.opened(why)) << why;
    std::fputs("new\n", writer.stream());
    ASSERT_TRUE(writer.commit(why)) << why;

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
    // An ordinary user is already bound by permissions and could not change ids anyway, so body
    // runs as it is.
    if (geteuid() != 0) {
        body();
        return;
    }
    const uid_t nobody = 65534;
    // The group goes first: once the user is no longer root, the process may not pick a new group.
    // The third argument keeps 0 as the saved id, and that is what permits the way back below.
    ASSERT_EQ(setresgid(nobody, nobody, 0), 0);
    ASSERT_EQ(setresuid(nobody, nobody, 0), 0);
    body();
    // An ASSERT that fails inside body returns from body only, so these lines still run and the
    // next test starts as root again.
    ASSERT_EQ(setresuid(0, 0, 0), 0);
    ASSERT_EQ(setresgid(0, 0, 0), 0);
}

TEST(SafeFileWriter, ReadOnlyTargetIsNotReplaced) {
    std::string why;  // the writer's reason when a call fails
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
        EXPECT_FALSE(refused.opened(why));
        EXPECT_EQ(why, "Permission denied");
        EXPECT_FALSE(refused.commit(why));

        SafeFileWriter allowed(open.c_str());
        ASSERT_TRUE(allowed.opened(why)) << why;
        std::fputs("new\n", allowed.stream());
        EXPECT_TRUE(allowed.commit(why)) << why;
    });
    EXPECT_EQ(readFile(locked), "keep me\n");
    EXPECT_EQ(readFile(open), "new\n");
    EXPECT_EQ(dir.names(), (std::set<std::string>{"locked.pos", "open.pos"}));
}

TEST(SafeFileWriter, AWritableFileInAFolderThatTakesNoTemporaryIsKeptAndTheFolderNamed) {
    std::string why;  // the writer's reason when a call fails
    TempDir dir;
    const std::string file = dir.path("open.pos");
    writeFile(file, "keep me\n");
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.dir().c_str(), 0555), 0);
    asUnprivilegedUser([&] {
        SafeFileWriter writer(file.c_str());
        EXPECT_EQ(writer.stream(), nullptr);
        EXPECT_FALSE(writer.opened(why));
        EXPECT_EQ(why,
                  "Permission denied (its folder does not let a temporary file be made)");
    });
    ASSERT_EQ(chmod(dir.dir().c_str(), 0700), 0);
    EXPECT_EQ(readFile(file), "keep me\n");
    EXPECT_EQ(dir.names(), std::set<std::string>{"open.pos"});
}

// A run checks the folder of its numbered files before it draws: a temporary is
// made there and removed, and a folder that takes none says why.
TEST(SafeFileWriter, AFolderIsShownToTakeATemporaryAndNoneIsLeft) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.dir().c_str(), 0755), 0);
    writeFile(dir.path("plain"), "x");
    fs::create_directory(dir.path("open"));
    ASSERT_EQ(chmod(dir.path("open").c_str(), 0777), 0);
    fs::create_directory(dir.path("read-only"));
    ASSERT_EQ(chmod(dir.path("read-only").c_str(), 0555), 0);
    const struct {
        const char* name;
        std::string path;    // a numbered file's name, its '#' kept
        const char* reason;  // empty: the folder takes a temporary
    } cases[] = {
        {"a folder that is there", dir.path("open/f-###.bmp"), ""},
        {"a missing folder", dir.path("missing/f-#.bmp"), "No such file or directory"},
        {"a path through a regular file", dir.path("plain/f-#.bmp"), "Not a directory"},
        {"a read-only folder", dir.path("read-only/f-#.bmp"), "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string reason = "untouched";
        bool takes = false;
        asUnprivilegedUser([&] { takes = SafeFileWriter::folderTakesTemporary(c.path, reason); });
        EXPECT_EQ(takes, *c.reason == 0);
        EXPECT_EQ(reason, *c.reason ? c.reason : "untouched");
    }
    EXPECT_TRUE(fs::is_empty(dir.path("open"))) << "the temporary was left";
    EXPECT_EQ(dir.names(), (std::set<std::string>{"plain", "open", "read-only"}));
}

TEST(SafeFileWriter, UncommittedWritesNeverReachTheTarget) {
    std::string why;  // the writer's reason when a call fails
    enum class Ending { Abandon, Destructor };
    for (Ending ending : {Ending::Abandon, Ending::Destructor}) {
        for (bool targetExists : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << (ending == Ending::Abandon ? "abandon" : "destructor")
                         << (targetExists ? ", existing target" : ", new target"));
            TempDir dir;
            const std::string target = dir.path("out.txt");
            if (targetExists)
                writeFile(target, "old\n");
            {
                SafeFileWriter writer(target.c_str());
                ASSERT_TRUE(writer.opened(why)) << why;
                std::fputs("new\n", writer.stream());
                std::fflush(writer.stream());
                if (ending == Ending::Abandon) {
                    writer.abandon();
                    EXPECT_EQ(writer.stream(), nullptr);
                    EXPECT_FALSE(writer.commit(why)) << "an abandoned writer cannot commit";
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

// A held writer's commit completes the file beside the target; only putInPlace
// replaces it, and a writer that ends without it leaves the target and no temporary.
TEST(SafeFileWriter, AHeldCommitReplacesTheTargetOnlyWhenPutInPlace) {
    std::string why;  // the writer's reason when a call fails
    enum class Ending { PutInPlace, Abandon, Destructor };
    for (Ending ending : {Ending::PutInPlace, Ending::Abandon, Ending::Destructor}) {
        SCOPED_TRACE(static_cast<int>(ending));
        TempDir dir;
        const std::string target = dir.path("out.txt");
        writeFile(target, "old\n");
        {
            SafeFileWriter writer(target.c_str());
            writer.holdUntilPlaced();
            ASSERT_TRUE(writer.opened(why)) << why;
            EXPECT_FALSE(writer.putInPlace(why)) << "nothing completed yet";
            std::fputs("new\n", writer.stream());
            ASSERT_TRUE(writer.commit(why)) << why;
            EXPECT_EQ(writer.stream(), nullptr);
            EXPECT_EQ(readFile(target), "old\n") << "replaced by the held commit";
            EXPECT_EQ(dir.names().size(), 2u) << "the completed temporary is beside it";
            if (ending == Ending::PutInPlace) {
                ASSERT_TRUE(writer.putInPlace(why)) << why;
                EXPECT_FALSE(writer.putInPlace(why)) << "put in place twice";
            } else if (ending == Ending::Abandon) {
                writer.abandon();
                EXPECT_FALSE(writer.putInPlace(why)) << "an abandoned writer cannot be put in place";
            }
        }
        EXPECT_EQ(readFile(target), ending == Ending::PutInPlace ? "new\n" : "old\n");
        EXPECT_EQ(dir.names(), std::set<std::string>{"out.txt"});
    }

    // A write that failed fails the held commit, as any commit, and keeps the target.
    TempDir dir;
    const std::string target = dir.path("out.txt");
    writeFile(target, "old\n");
    {
        SafeFileWriter writer(target.c_str());
        writer.holdUntilPlaced();
        ASSERT_TRUE(writer.opened(why)) << why;
        FileSizeLimit limit(16);
        std::fputs(std::string(4000, 'x').c_str(), writer.stream());
        EXPECT_FALSE(writer.commit(why));
        EXPECT_FALSE(writer.putInPlace(why));
        EXPECT_FALSE(why.empty());
    }
    EXPECT_EQ(readFile(target), "old\n");
    EXPECT_EQ(dir.names(), std::set<std::string>{"out.txt"});
}

TEST(SafeFileWriter, TargetsThatCannotBeCreatedFailWithAReason) {
    std::string why;  // the writer's reason when a call fails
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
        EXPECT_FALSE(writer.opened(why));
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(writer.commit(why));
    }
    EXPECT_EQ(dir.names(), std::set<std::string>{"plain"});
    EXPECT_EQ(readFile(dir.path("plain")), "x");
}

TEST(SafeFileWriter, FailedRenameRemovesTheTemporary) {
    std::string why;  // the writer's reason when a call fails
    // The target becomes a directory while it is written: no rename over it, no temporary left.
    TempDir dir;
    const std::string target = dir.path("folder");
    writeFile(target, "old\n");

    SafeFileWriter writer(target.c_str());
    ASSERT_TRUE(writer.opened(why)) << why;
    std::fputs("new\n", writer.stream());
    fs::remove(target);
    fs::create_directory(target);
    writeFile(dir.path("folder/inside"), "kept");
    EXPECT_FALSE(writer.commit(why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(dir.names(), std::set<std::string>{"folder"});
    EXPECT_TRUE(fs::is_directory(target));
    EXPECT_EQ(readFile(dir.path("folder/inside")), "kept");
}

TEST(SafeFileWriter, WriteErrorFailsTheCommitAndKeepsTheTarget) {
    std::string why;  // the writer's reason when a call fails
    TempDir dir;
    const std::string target = dir.path("out.txt");
    writeFile(target, "old\n");
    {
        SafeFileWriter writer(target.c_str());
        ASSERT_TRUE(writer.opened(why)) << why;
        FileSizeLimit limit(16);
        std::fputs(std::string(4000, 'x').c_str(), writer.stream());
        EXPECT_FALSE(writer.commit(why));
        EXPECT_FALSE(why.empty());
    }
    EXPECT_EQ(readFile(target), "old\n");
    EXPECT_EQ(dir.names(), std::set<std::string>{"out.txt"});
}

// Reads a named pipe to its end on a thread of its own, as another program
// would: open before the save starts, or only a while after it began.
class PipeReader {
public:
    // Now opens the pipe in the constructor, so a reader exists before the caller goes on; Later
    // leaves the opening to the thread, after a pause.
    enum class Opens { Now, Later };
    PipeReader(const std::string& path, Opens when) {
        // The descriptor is set before the thread starts. From then on fd and received belong to
        // the thread until finish() has joined it, which is why neither needs a lock.
        if (when == Opens::Now)
            fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);  // does not wait for a writer
        reader = std::thread([this, path] {
            if (fd < 0) {
                // The pause gives the save time to start and find no reader. The open after it
                // blocks until some program opens the pipe for writing.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                fd = open(path.c_str(), O_RDONLY);
            }
            // A non-blocking read of a pipe that no writer has opened yet returns 0, just as at
            // the end of the data. Waiting for poll first keeps the two apart; after ten seconds
            // with nothing to read the thread gives up and received stays empty.
            pollfd ready{fd, POLLIN, 0};
            if (fd < 0 || poll(&ready, 1, 10000) != 1)
                return;
            char buffer[4096];
            ssize_t got = 0;
            // A result of 0 means that every writer has closed the pipe, and ends the loop. EAGAIN
            // comes from the non-blocking descriptor when the pipe is empty but still open for
            // writing, so poll waits for more; got is then -1 and nothing is appended.
            while ((got = read(fd, buffer, sizeof buffer)) > 0 ||
                   (got < 0 && errno == EAGAIN && poll(&ready, 1, 10000) == 1))
                if (got > 0)
                    received.append(buffer, static_cast<size_t>(got));
        });
    }
    ~PipeReader() { finish(); }
    // Joining comes first, since the thread uses both fd and received until it ends. A second call
    // finds no thread to join and fd at -1, so the destructor may follow an explicit call. The
    // returned reference is valid only as long as the reader.
    const std::string& finish() {
        if (reader.joinable())
            reader.join();
        if (fd >= 0)
            close(fd);
        fd = -1;
        return received;
    }

private:
    // -1 stands for not open: before a later opening, after a failed one, and once finish() has
    // closed it.
    int fd = -1;
    std::string received;
    std::thread reader;
};

// Twelve bytes fit easily into an empty pipe, so tests may save into one and read it afterwards on
// the same thread without blocking.
const std::string kPayload = "new content\n";

// lstat looks at the link itself, so a symbolic link that was replaced by a file shows as S_IFREG
// instead of S_IFLNK. 0 means that nothing could be found there, as no file type has that value.
mode_t kindAt(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

dev_t deviceNumberAt(const std::string& path) {
    struct stat info {};
    // st_rdev is the device that the node stands for; st_dev would be the file system the node
    // lies on.
    return stat(path.c_str(), &info) == 0 ? info.st_rdev : 0;
}

// Saves kPayload to path; the error, or "" when the save was committed.
std::string savePayload(const std::string& path, SaveOptions options = {}) {
    SafeFileWriter writer(path.c_str(), options);
    std::string why;
    if (!writer.opened(why))
        return why.empty() ? "failed without a reason" : why;
    std::fputs(kPayload.c_str(), writer.stream());
    if (!writer.commit(why))
        return why.empty() ? "failed without a reason" : why;
    return "";
}

enum class Who { Anyone, Root, Unprivileged };

// One row of the table: make builds the target in an empty folder and returns the path, the loop
// saves kPayload to it, then failure, check and names are compared with what came of it.
struct TargetKindCase {
    const char* kind;
    Who who;      // who saves: root for mknod, an unprivileged user where permissions count
    bool reader;  // a program reads the path as a pipe while it is saved
    // It runs as the user the tests run as, even for Who::Unprivileged; only the save itself
    // changes user.
    std::function<std::string(TempDir&)> make;  // the path saved to
    // Part of the error is enough, so a row need not repeat words that the writer adds around the
    // system's reason.
    const char* failure;                        // "" when the save must succeed
    std::function<void(TempDir&)> check;        // what is there afterwards
    std::set<std::string> names;                // the folder's names afterwards
};

// A device node made by root: saving to it leaves the node of that kind and number.
TargetKindCase deviceNodeCase(const char* kind, const std::string& name, mode_t mode,
                              unsigned major, unsigned minor, const char* failure) {
    // The lambdas below run long after this function has returned, so they capture copies of name,
    // mode and device, not references.
    const dev_t device = makedev(major, minor);
    return {kind,
            Who::Root,
            false,
            [=](TempDir& d) {
                EXPECT_EQ(mknod(d.path(name).c_str(), mode, device), 0);
                return d.path(name);
            },
            failure,
            [=](TempDir& d) {
                // mode holds the kind and the permissions together, as in S_IFCHR | 0666. Only the
                // kind is compared, since the umask may have taken permission bits away from the
                // node.
                EXPECT_EQ(kindAt(d.path(name)), mode & S_IFMT);
                EXPECT_EQ(deviceNumberAt(d.path(name)), device);
            },
            {name}};
}

TEST(SafeFileWriter, EachTargetKindIsSavedReplacedWrittenInPlaceOrLeftAlone) {
    const TargetKindCase cases[] = {
        {"nothing there",
         Who::Anyone,
         false,
         [](TempDir& d) { return d.path("new.bmp"); },
         "",
         [](TempDir& d) {
             EXPECT_EQ(kindAt(d.path("new.bmp")), S_IFREG);
             EXPECT_EQ(readFile(d.path("new.bmp")), kPayload);
         },
         {"new.bmp"}},
        {"plain file",
         Who::Anyone,
         false,
         [](TempDir& d) {
             writeFile(d.path("old.bmp"), "an older and longer content\n");
             return d.path("old.bmp");
         },
         "",
         [](TempDir& d) { EXPECT_EQ(readFile(d.path("old.bmp")), kPayload); },
         {"old.bmp"}},
        {"symbolic link to a file in another folder",
         Who::Anyone,
         false,
         [](TempDir& d) {
             fs::create_directory(d.path("real"));
             writeFile(d.path("real/file"), "old\n");
             // A relative link is resolved from the folder that holds the link, so "real/file"
             // leads to the file just written whatever the working directory is.
             fs::create_symlink("real/file", d.path("link"));
             return d.path("link");
         },
         "",
         [](TempDir& d) {
             EXPECT_EQ(kindAt(d.path("link")), S_IFLNK);
             EXPECT_EQ(fs::read_symlink(d.path("link")), "real/file");
             EXPECT_EQ(readFile(d.path("real/file")), kPayload);
             EXPECT_EQ(kindAt(d.path("real/file")), S_IFREG);
             // names() lists only the top folder, so the folder of the real file, where a
             // temporary could also have been left, is listed here by hand.
             std::set<std::string> inReal;
             for (const auto& entry : fs::directory_iterator(d.path("real")))
                 inReal.insert(entry.path().filename().string());
             EXPECT_EQ(inReal, std::set<std::string>{"file"}) << "a temporary was left";
         },
         {"link", "real"}},
        {"symbolic link to a link to nothing yet",
         Who::Anyone,
         false,
         [](TempDir& d) {
             // One link is relative and the next holds a path built from the folder, so both forms
             // have to be followed before the new file is made at the end of the chain.
             fs::create_symlink("second", d.path("first"));
             fs::create_symlink(d.path("made"), d.path("second"));
             return d.path("first");
         },
         "",
         [](TempDir& d) {
             EXPECT_EQ(kindAt(d.path("first")), S_IFLNK);
             EXPECT_EQ(kindAt(d.path("second")), S_IFLNK);
             EXPECT_EQ(readFile(d.path("made")), kPayload);
         },
         {"first", "second", "made"}},
        // The first loop device's node is never opened, so none needs to exist.
        deviceNodeCase("character device (a null device)", "null", S_IFCHR | 0666, 1, 3, ""),
        deviceNodeCase("character device that is full", "full", S_IFCHR | 0666, 1, 7,
                       "No space left on device"),
        deviceNodeCase("block device", "disk", S_IFBLK | 0600, 7, 0, "block device"),
        {"directory",
         Who::Anyone,
         false,
         [](TempDir& d) {
             fs::create_directory(d.path("folder"));
             writeFile(d.path("folder/inside"), "kept");
             return d.path("folder");
         },
         "Is a directory",
         [](TempDir& d) {
             EXPECT_EQ(kindAt(d.path("folder")), S_IFDIR);
             EXPECT_EQ(readFile(d.path("folder/inside")), "kept");
         },
         {"folder"}},
        {"socket",
         Who::Anyone,
         false,
         [](TempDir& d) {
             const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s",
                           d.path("socket").c_str());
             // bind() creates the socket's name in the folder. Closing the descriptor does not
             // remove it, so the save meets a socket that no program serves.
             EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             close(fd);
             return d.path("socket");
         },
         "No such device or address",
         [](TempDir& d) { EXPECT_EQ(kindAt(d.path("socket")), S_IFSOCK); },
         {"socket"}},
        {"named pipe with a reader",
         Who::Anyone,
         true,
         [](TempDir& d) {
             EXPECT_EQ(mkfifo(d.path("pipe").c_str(), 0600), 0);
             return d.path("pipe");
         },
         "",
         [](TempDir& d) { EXPECT_EQ(kindAt(d.path("pipe")), S_IFIFO); },
         {"pipe"}},
        {"file the saver may not write",
         Who::Unprivileged,
         false,
         [](TempDir& d) {
             // The folder is opened to everyone so that only the file's own 0444 can stand in the
             // way of the unprivileged save.
             EXPECT_EQ(chmod(d.dir().c_str(), 0777), 0);
             writeFile(d.path("locked"), "keep me\n");
             EXPECT_EQ(chmod(d.path("locked").c_str(), 0444), 0);
             return d.path("locked");
         },
         "Permission denied",
         [](TempDir& d) {
             EXPECT_EQ(readFile(d.path("locked")), "keep me\n");
             EXPECT_EQ(kindAt(d.path("locked")), S_IFREG);
         },
         {"locked"}},
    };
    for (const TargetKindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        // Making a device node takes root's rights, so these rows are left out with a note for
        // other users while the remaining rows still run.
        if (c.who == Who::Root && geteuid() != 0) {
            std::printf("  (not root: no device node for \"%s\")\n", c.kind);
            continue;
        }
        TempDir dir;
        const std::string path = c.make(dir);
        // Only a row that asks for it starts a thread. The reader is built in place because it can
        // be neither copied nor moved, and it is destroyed before dir, which holds the pipe.
        std::optional<PipeReader> reader;
        if (c.reader)
            reader.emplace(path, PipeReader::Opens::Later);
        std::string failure;
        if (c.who == Who::Unprivileged)
            asUnprivilegedUser([&] { failure = savePayload(path); });
        else
            failure = savePayload(path);
        // finish() waits for the end of the pipe, so the comparison sees the whole text and not
        // just what had arrived so far.
        if (reader) {
            EXPECT_EQ(reader->finish(), kPayload);
        }
        if (*c.failure)
            EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
        else
            EXPECT_EQ(failure, "");
        c.check(dir);
        EXPECT_EQ(dir.names(), c.names) << "a temporary was left, or the target replaced";
    }
}

TEST(SafeFileWriter, ANamedPipeIsWrittenInPlaceAndOnlyTheCommandLineWaitsForAReader) {
    TempDir dir;
    const std::string fifo = dir.path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    // The command line waits for a reader that comes later; the reader gets every byte.
    {
        PipeReader reader(fifo, PipeReader::Opens::Later);
        EXPECT_EQ(savePayload(fifo), "");
        EXPECT_EQ(reader.finish(), kPayload);
    }
    {
        // The constructor has already opened the reading end when the save starts, so even a save
        // that does not wait finds a reader.
        PipeReader reader(fifo, PipeReader::Opens::Now);
        EXPECT_EQ(savePayload(fifo, kInteractiveSave), "");
        EXPECT_EQ(reader.finish(), kPayload);
    }
    // Without one the interactive save fails at once and says so.
    EXPECT_EQ(savePayload(fifo, kInteractiveSave), "no program is reading from this pipe");
    EXPECT_EQ(kindAt(fifo), S_IFIFO);
    EXPECT_EQ(dir.names(), std::set<std::string>{"pipe"});
}

TEST(SafeFileWriter, AReaderThatGoesAwayFailsAnInteractiveSaveWithoutEndingTheProgram) {
    std::string why;  // the writer's reason when a call fails
    TempDir dir;
    const std::string fifo = dir.path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int readEnd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    SafeFileWriter writer(fifo.c_str(), kInteractiveSave);
    ASSERT_TRUE(writer.opened(why)) << why;
    close(readEnd);
    std::fputs(kPayload.c_str(), writer.stream());
    EXPECT_FALSE(writer.commit(why));
    EXPECT_EQ(why, "Broken pipe");
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "SIGPIPE is left ignored after the save";
}

// /dev/stdout and a process substitution's /dev/fd/63 are links in /proc to open
// files, whose text ("pipe:[123]") names nothing: the system's own following counts.
TEST(SafeFileWriter, LinksToOpenFilesAreFollowedAsTheSystemFollowsThem) {
    TempDir dir;
    auto openFileLink = [](int fd) { return "/proc/self/fd/" + std::to_string(fd); };

    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_EQ(savePayload(openFileLink(pipeEnds[1])), "");
    // With the test's writing end closed, the read below returns 0 if nothing was saved, instead
    // of waiting for text that never comes.
    close(pipeEnds[1]);
    std::string received(64, '\0');
    const ssize_t got = read(pipeEnds[0], received.data(), received.size());
    close(pipeEnds[0]);
    // read() gives -1 on an error, which is turned into a length of 0 so that the comparison fails
    // plainly rather than with a huge length.
    EXPECT_EQ(received.substr(0, got > 0 ? size_t(got) : 0), kPayload);

    const std::string file = dir.path("redirected.bmp");
    writeFile(file, "old\n");
    // The test never writes through this descriptor; it is there so that /proc has a link to the
    // open file.
    const int fd = open(file.c_str(), O_WRONLY);
    EXPECT_EQ(savePayload(openFileLink(fd)), "");
    EXPECT_EQ(readFile(file), kPayload);
    EXPECT_EQ(kindAt(file), S_IFREG);
    EXPECT_EQ(dir.names(), std::set<std::string>{"redirected.bmp"});

    fs::remove(file);  // open but no longer in any folder: nowhere to put a temporary
    EXPECT_EQ(savePayload(openFileLink(fd)), "No such file or directory");
    close(fd);
    EXPECT_TRUE(dir.names().empty());
}

TEST(SafeFileWriter, AnyNameTheFileSystemTakesCanBeSaved) {
    TempDir dir;
    // A name already at the limit leaves no room for a suffix, so the temporary cannot simply be
    // called after its target with something added.
    const std::string longest(255, 'n');  // NAME_MAX on Linux file systems
    EXPECT_EQ(savePayload(dir.path(longest)), "");
    EXPECT_EQ(readFile(dir.path(longest)), kPayload);
    EXPECT_EQ(savePayload(dir.path(longest)), "") << "replacing it needs a temporary too";
    // One character more, 256 in all, must be refused with the system's reason, and the listing
    // below shows that nothing was made on the way.
    EXPECT_EQ(savePayload(dir.path(longest + "n")), "File name too long");
    EXPECT_EQ(dir.names(), std::set<std::string>{longest});
}

TEST(SafeFileWriter, DashIsStandardOutput) {
    TempDir dir;
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Text that the test program has already buffered is sent to the real output first; otherwise
    // it could end up in the pipe ahead of the payload.
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    dup2(pipeEnds[1], STDOUT_FILENO);
    // Standard output is now the only writing end left. Putting the old one back later closes it,
    // so the read cannot hang if nothing was written.
    close(pipeEnds[1]);
    std::string failure;
    {
        // A file called "-" would be a relative name, so it would be made in this folder, where
        // the last check looks for it.
        WorkingDirectory inDir(dir.dir());
        failure = savePayload("-");
    }
    // The real output returns before the first EXPECT, as the message of a failing check would
    // otherwise go into the pipe.
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
    std::string received(64, '\0');
    const ssize_t got = read(pipeEnds[0], received.data(), received.size());
    close(pipeEnds[0]);
    EXPECT_EQ(failure, "");
    EXPECT_EQ(received.substr(0, got > 0 ? size_t(got) : 0), kPayload);
    EXPECT_TRUE(dir.names().empty()) << "a file named - was made";
}

// In a child process: saves one file whole, starts a second, writes part of it
// and sends itself signalNumber; the child's wait status.
int statusAfterSignalDuringSave(const TempDir& dir, int signalNumber, bool ignoredBefore) {
    const pid_t child = fork();
    if (child == 0) {
        if (ignoredBefore)
            std::signal(signalNumber, SIG_IGN);
        if (savePayload(dir.path("finished.bmp")) != "")
            _exit(3);
        SafeFileWriter writer(dir.path("partial.bmp").c_str());
        if (!writer.stream())
            _exit(4);
        std::fputs(std::string(100000, 'x').c_str(), writer.stream());
        std::fflush(writer.stream());
        raise(signalNumber);
        std::string why;
        _exit(writer.commit(why) ? 0 : 5);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(SafeFileWriter, ASignalDuringASaveRemovesItsTemporaryAndEndsWithThatSignal) {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        TempDir dir;
        const int status = statusAfterSignalDuringSave(dir, signalNumber, false);
        // The child must die of the signal itself and not exit with a code, because a shell or
        // parent process tells an interrupted program by that.
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        // The first save was committed before the signal and stays; of partial.bmp neither the
        // target nor its temporary may remain.
        EXPECT_EQ(dir.names(), std::set<std::string>{"finished.bmp"});
        EXPECT_EQ(readFile(dir.path("finished.bmp")), kPayload);
    }
    // A signal the process ignores (nohup) stays ignored: the save goes on.
    TempDir dir;
    const int status = statusAfterSignalDuringSave(dir, SIGHUP, true);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.names(), (std::set<std::string>{"finished.bmp", "partial.bmp"}));
}

}  // namespace
