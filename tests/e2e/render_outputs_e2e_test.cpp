// modeler-render's outputs end to end, with no X display: standard output
// piped into a reader, the picture formats against the BMP of the same frame,
// the kinds of target a save may meet (device nodes made here, never the
// machine's own), two outputs on one file, and signals during a long sequence
// leaving no temporary behind.
#include "support/render_tool.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pty.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the renderer against real pipes, links, terminals, device nodes and signals, and checks
// what arrives and what is left in the folder. Most runs go through runScript, a shell line built
// from names in single quotes, which therefore must not contain a single quote themselves. Others
// use runRenderTool, or start the process directly where a terminal or a signal is involved. A
// reference picture written to an ordinary file usually serves as the expected result. Leftovers
// are found by listing the folder, either as a complete set of names or through hasTemporary.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Runs a shell script in dir with no X display; its exit status.
int runScript(const std::string& script, const std::string& dir) {
    // Without pipefail a pipeline would report the status of its last command, cat, and hide a
    // failing renderer. The braces bind the whole script to the commands before it, so it does not
    // run at all when the change of folder fails. Bash is named because a script below uses
    // process substitution.
    return runCommand({"/bin/bash", "-c",
                       "set -o pipefail; cd " + quoted(dir) +
                           " && unset DISPLAY WAYLAND_DISPLAY && { " + script + "; }"});
}

// Quoted once here, so a build path with spaces still works as the first word of a command.
const std::string kTool = quoted(MODELER_RENDER_EXECUTABLE);

// A name counts when it starts with .save-, because a backward search from position 0 can match
// there alone. If the tool's naming of temporaries changes, this has to follow, or the checks
// built on it would pass without looking at anything.
bool hasTemporary(const TempDir& dir) {
    for (const std::string& name : dir.names())
        if (name.rfind(".save-", 0) == 0)
            return true;
    return false;
}

// Uses lstat, so a symbolic link is reported as a link and not as what it points to. A path that
// does not exist gives 0, which equals none of the file kinds compared with.
mode_t kindAt(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// Writes one pose to ordinary files and then through four kinds of stream. The quality is the same
// in each run, as otherwise the bytes could not be compared.
TEST(RenderOutputs, StandardOutputAndPipesGiveTheBytesOfAFile) {
    TempDir dir;
    ASSERT_EQ(runScript(kTool + " --quality medium --bmp file.bmp --ray file.ray", dir.dir()), 0);
    // Standard error goes to a file of its own, which keeps messages out of the pipe and lets them
    // be checked below.
    ASSERT_EQ(runScript(kTool + " --quality medium --bmp - 2>bmp.err | cat >piped.bmp", dir.dir()),
              0);
    ASSERT_EQ(runScript(kTool + " --quality medium --ray - 2>ray.err | cat >piped.ray", dir.dir()),
              0);
    // The same through the system's links to open files, as /dev/stdout and a process
    // substitution's /dev/fd/N name them; reached through /proc, so the machine's /dev
    // stays out of the tests.
    ASSERT_EQ(runScript("ln -s /proc/self/fd/1 stdout-link && " + kTool +
                            " --quality medium --bmp stdout-link | cat >stdout.bmp",
                        dir.dir()),
              0);
    // Descriptor 3 leads to a cat that runs beside the script. The shell does not wait for it by
    // itself, so without the wait the copy could be read before it is complete.
    ASSERT_EQ(runScript(kTool + " --quality medium --bmp /proc/self/fd/3 3> >(cat >substituted.bmp);"
                                " wait $!",
                        dir.dir()),
              0);
    EXPECT_EQ(readBytes(dir.path("stdout.bmp")), readBytes(dir.path("file.bmp")));
    EXPECT_EQ(readBytes(dir.path("substituted.bmp")), readBytes(dir.path("file.bmp")));
    EXPECT_EQ(readBytes(dir.path("piped.bmp")), readBytes(dir.path("file.bmp")));
    EXPECT_EQ(readBytes(dir.path("piped.ray")), readBytes(dir.path("file.ray")));
    EXPECT_EQ(readFile(dir.path("bmp.err")), "") << "only the picture goes to standard output";
    // The warning still appears when the scene goes to standard output, but on standard error,
    // where it cannot spoil the scene.
    EXPECT_EQ(readFile(dir.path("ray.err")), "Ray file format output is buggy (kelm)\n");
    EXPECT_EQ(dir.names(),
              (std::set<std::string>{"file.bmp", "file.ray", "piped.bmp", "piped.ray", "bmp.err",
                                     "ray.err", "stdout-link", "stdout.bmp", "substituted.bmp"}))
        << "no temporary is left, and the link stays";
    // The picture was written through the link. A save that puts a new file in place of its target
    // would have turned the link into a regular file.
    EXPECT_TRUE(fs::is_symlink(dir.path("stdout-link")));
}

// The pixels of a picture file as ImageMagick decodes them, top row first; empty
// when it cannot.
Bytes decodedPixels(const TempDir& dir, const std::string& name) {
    // The decoded pixels stay in the folder beside the picture, so a test using this cannot expect
    // an exact list of names.
    const std::string raw = name + ".rgb";
    // The output is bare pixels, one byte for each of red, green and blue and no header, so
    // pictures of different formats can be compared directly.
    if (runScript(quoted(IMAGEMAGICK_CONVERT) + " " + quoted(name) + " -depth 8 rgb:" +
                      quoted(raw) + " 2>/dev/null",
                  dir.dir()) != 0)
        return {};
    return readBytes(dir.path(raw));
}

// Each picture format beside --bmp, which the frame loop hands the same read-back:
// a pose, a sequence with #, and standard output into a pipe all decode to the
// pixels of the BMP of the same frame, and a run of the format alone writes the
// bytes of the run with --bmp.
TEST(RenderOutputs, EveryPictureFormatHoldsThePixelsOfTheBmpOfItsFrame) {
    // Checked at the start, because a missing converter would otherwise look like pictures that
    // cannot be decoded.
    ASSERT_EQ(access(IMAGEMAGICK_CONVERT, X_OK), 0)
        << "ImageMagick (convert-im6) was not found when the build was configured";
    // One row per picture format. The tests below take the option and the extension from here, so
    // a new format needs just a new row.
    const struct {
        const char* option;
        const char* extension;
    } formats[] = {{"--png", "png"}};
    // The small odd size keeps the runs short and gives rows of 195 bytes, which need padding in
    // the BMP but not in the decoded pixels.
    const std::string size = " -q --size 65x31 ";
    // The frames differ: the lamp turns its base over the sequence.
    const std::string sequence = size + "--frames 3 --sweep 0=0:150 ";
    for (const auto& format : formats) {
        SCOPED_TRACE(format.option);
        TempDir dir;
        const std::string option = std::string(" ") + format.option + " ";
        const std::string ext = format.extension;
        // Each shape is run twice, with --bmp and without, and lists its pictures beside the BMP
        // they must match. The sequence alone is limited to the range 2:2, so it writes g-2 and
        // nothing else, and g-2 is held against f-2.bmp of the full run.
        const struct {
            const char* name;
            std::string both;   // the format and --bmp in one run
            std::string alone;  // the format alone
            std::vector<std::pair<std::string, std::string>> pictures;  // file, its BMP
        } shapes[] = {
            {"a pose", kTool + size + "--bmp pose.bmp" + option + "pose." + ext,
             kTool + size + option + "alone." + ext,
             {{"pose." + ext, "pose.bmp"}, {"alone." + ext, "pose.bmp"}}},
            {"a sequence with #",
             kTool + sequence + "--bmp f-#.bmp" + option + "f-#." + ext,
             kTool + sequence + "--range 2:2" + option + "g-#." + ext,
             {{"f-0." + ext, "f-0.bmp"}, {"f-1." + ext, "f-1.bmp"}, {"f-2." + ext, "f-2.bmp"},
              {"g-2." + ext, "f-2.bmp"}}},
            {"standard output into a pipe",
             kTool + size + "--bmp piped.bmp" + option + "- | cat >piped." + ext,
             kTool + size + option + "- | cat >piped-alone." + ext,
             {{"piped." + ext, "piped.bmp"}, {"piped-alone." + ext, "piped.bmp"}}},
        };
        for (const auto& shape : shapes) {
            SCOPED_TRACE(shape.name);
            // This run comes first, as it writes the BMP files that the pictures of both runs are
            // compared with.
            ASSERT_EQ(runScript(shape.both, dir.dir()), 0) << shape.both;
            ASSERT_EQ(runScript(shape.alone, dir.dir()), 0) << shape.alone;
            for (const auto& [picture, bmp] : shape.pictures) {
                SCOPED_TRACE(picture);
                const Bytes pixels = decodedPixels(dir, picture);
                // 65 * 31 * 3 = 6045 bytes. This also catches a failed decoding, which gives an
                // empty result on both sides and would pass the comparison that follows.
                EXPECT_EQ(pixels.size(), 65u * 31 * 3);
                EXPECT_EQ(pixels, decodedPixels(dir, bmp));
            }
        }
        // Beyond equal pixels, the files themselves must be the same, so the encoder may not
        // depend on which other outputs were asked for.
        EXPECT_EQ(readBytes(dir.path("alone." + ext)), readBytes(dir.path("pose." + ext)));
        EXPECT_EQ(readBytes(dir.path("g-2." + ext)), readBytes(dir.path("f-2." + ext)));
        EXPECT_EQ(readBytes(dir.path("piped-alone." + ext)), readBytes(dir.path("piped." + ext)));
        // If the sweep had no effect, a tool that wrote one frame three times would pass the
        // checks above.
        EXPECT_NE(decodedPixels(dir, "f-0." + ext), decodedPixels(dir, "f-2." + ext))
            << "the frames of the sequence should differ";
        // Three frames are numbered 0 to 2, so a number 3 would be one too many.
        EXPECT_EQ(dir.names().count("f-3." + ext), 0u);
        EXPECT_FALSE(hasTemporary(dir));
    }
}

TEST(RenderOutputs, APictureIsNotWrittenToATerminal) {
    const struct {
        const char* option;
        const char* signature;  // the start of the file, which must not reach the terminal
    } pictures[] = {{"--bmp", "BM"}, {"--png", "\x89PNG"}, {"--html", "<!doctype"}};
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.option);
        int terminal = -1;
        const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            unsetenv("DISPLAY");
            execl(MODELER_RENDER_EXECUTABLE, MODELER_RENDER_EXECUTABLE, picture.option, "-",
                  nullptr);
            _exit(127);
        }
        std::string seen;
        char buffer[256];
        ssize_t got = 0;
        while ((got = read(terminal, buffer, sizeof buffer)) > 0)
            seen.append(buffer, static_cast<size_t>(got));
        int status = 0;
        waitpid(child, &status, 0);
        close(terminal);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 2);
        EXPECT_NE(seen.find(std::string(picture.option) + " -: standard output is a terminal"),
                  std::string::npos)
            << seen;
        EXPECT_EQ(seen.find(picture.signature), std::string::npos)
            << "picture bytes reached the terminal";
    }
}

struct TargetCase {
    const char* kind;
    bool needsRoot;
    std::function<std::string(TempDir&)> make;  // the path given to --bmp (and --ray)
    int status;
    const char* message;       // part of standard error
    mode_t kindAfter;          // what the path is afterwards
    bool bothOutputs = false;  // --ray to the same path as well
    const char* option = "--bmp";
};

TEST(RenderOutputs, EachKindOfTargetIsWrittenInPlaceOrRefusedAndNeverReplaced) {
    const TargetCase cases[] = {
        {"a character device (a null device)", true,
         [](TempDir& d) {
             mknod(d.path("null").c_str(), S_IFCHR | 0666, makedev(1, 3));
             return d.path("null");
         },
         0, "", S_IFCHR},
        {"a character device taking both outputs", true,
         [](TempDir& d) {
             mknod(d.path("null").c_str(), S_IFCHR | 0666, makedev(1, 3));
             return d.path("null");
         },
         0, "", S_IFCHR, true},
        {"a full character device", true,
         [](TempDir& d) {
             mknod(d.path("full").c_str(), S_IFCHR | 0666, makedev(1, 7));
             return d.path("full");
         },
         1, "No space left on device", S_IFCHR},
        {"a full character device for the ray scene", true,
         [](TempDir& d) {
             mknod(d.path("full").c_str(), S_IFCHR | 0666, makedev(1, 7));
             return d.path("full");
         },
         1, "No space left on device", S_IFCHR, false, "--ray"},
        {"a block device", true,
         [](TempDir& d) {
             mknod(d.path("disk").c_str(), S_IFBLK | 0600, makedev(7, 0));
             return d.path("disk");
         },
         1, "block device", S_IFBLK},
        {"a directory", false,
         [](TempDir& d) {
             fs::create_directory(d.path("folder"));
             return d.path("folder");
         },
         1, "Is a directory", S_IFDIR},
        {"a name of 255 bytes", false, [](TempDir& d) { return d.path(std::string(255, 'n')); }, 0,
         "", S_IFREG},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.kind);
        if (c.needsRoot && geteuid() != 0) {
            std::printf("  (not root: no device node for \"%s\")\n", c.kind);
            continue;
        }
        TempDir dir;
        const std::string path = c.make(dir);
        const std::set<std::string> before = dir.names();
        std::vector<std::string> args = {c.option, path};
        if (c.bothOutputs)
            args.insert(args.end(), {"--ray", path});
        const RenderRun run = runRenderTool(args, dir.dir().string());
        EXPECT_EQ(run.status, c.status) << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_EQ(kindAt(path), c.kindAfter);
        if (c.kindAfter != S_IFREG) {
            EXPECT_EQ(dir.names(), before) << "a temporary was left or the target replaced";
        }
    }
}

TEST(RenderOutputs, ANamedPipeIsWrittenForItsReader) {
    TempDir dir;
    // Opening a named pipe for writing blocks until a reader opens it, so the tool has to last
    // through the 0.3 seconds before cat starts. The wait in the script lets cat finish, so
    // read.bmp is complete when it is compared.
    ASSERT_EQ(mkfifo(dir.path("pipe").c_str(), 0600), 0);
    // The reader starts after the tool, which waits for it.
    ASSERT_EQ(runScript("(sleep 0.3; cat pipe >read.bmp) & " + kTool + " --bmp pipe && wait && " +
                            kTool + " --bmp file.bmp",
                        dir.dir()),
              0);
    // The pipe is still a pipe, so the picture went through it and was not saved over it.
    EXPECT_EQ(kindAt(dir.path("pipe")), S_IFIFO);
    EXPECT_EQ(readBytes(dir.path("read.bmp")), readBytes(dir.path("file.bmp")));
    EXPECT_EQ(dir.names(), (std::set<std::string>{"pipe", "read.bmp", "file.bmp"}));
}

TEST(RenderOutputs, TwoOutputsOnOneFileAreRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    fs::create_directory(dir.path("w"));
    writeFile(dir.path("w/target.out"), "earlier\n");
    fs::create_symlink("target.out", dir.path("w/link.out"));
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--ray", "../w/same.out", "--bmp", "same.out"},
         "--ray ../w/same.out and --bmp same.out name the same file"},
        {{"--ray", dir.path("w/same.out"), "--bmp", "same.out"}, "name the same file"},
        {{"--ray", "link.out", "--bmp", "target.out"},
         "--ray link.out and --bmp target.out name the same file"},
        {{"--ray", "a#", "--bmp", "a1#", "--frames", "20"},
         "--ray a# at frame 10 and --bmp a1# at frame 0 name the same file, a10"},
        {{"--ray", "-", "--bmp", "-"}, "both write to standard output"},
        {{"--png", "target.out", "--bmp", "target.out"},
         "--bmp target.out and --png target.out name the same file"},
        {{"--png", "f-#.out", "--bmp", "f-#.out", "--frames", "3"},
         "--bmp f-#.out at frame 0 and --png f-#.out at frame 0 name the same file"},
        {{"--png", "-", "--frames", "3"},
         "--png -: standard output takes one file, not a sequence of 3 frames"},
        {{"--gltf", "scene.out", "--html", "scene.out"},
         "--gltf scene.out and --html scene.out name the same file"},
        {{"--html", "p-#.out", "--bmp", "p-1#.out", "--frames", "20"},
         "--bmp p-1#.out at frame 0 and --html p-#.out at frame 10 name the same file, p-10.out"},
    };
    const std::set<std::string> before = {"target.out", "link.out"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const RenderRun run = runRenderTool(c.args, dir.path("w"));
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path("w")))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, before);
        EXPECT_EQ(readFile(dir.path("w/target.out")), "earlier\n");
    }
}

// Interrupts a run of 50 large pictures in the middle of a write. The folder may then hold whole
// pictures but no part of one.
TEST(RenderOutputs, ASignalDuringALargeSequenceLeavesNoTemporary) {
    // The moment at which a signal strikes differs from run to run, so SIGTERM gets two tries.
    for (int signalNumber : {SIGTERM, SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        // The logs go to a second folder, because each file in the first is later expected to have
        // the size of a picture.
        TempDir dir, logs;
        ProgramProcess process;
        ASSERT_TRUE(process.start({MODELER_RENDER_EXECUTABLE, "--frames", "50", "--size",
                                   "2048x2048", "--quiet", "--bmp", "big-##.bmp"},
                                  dir.dir().string(), {"DISPLAY", "WAYLAND_DISPLAY"},
                                  logs.path("out"), logs.path("err")));
        // Strike while a picture is being written, after at least one is whole.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Looks every half millisecond, for 60 seconds at most, until the first picture has its
        // final name and a temporary exists. Then a later picture is under way.
        while (std::chrono::steady_clock::now() < deadline &&
               !(dir.names().count("big-00.bmp") && hasTemporary(dir)))
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        ASSERT_TRUE(hasTemporary(dir)) << "no picture was being written in time";
        ::kill(process.pid(), signalNumber);
        const std::optional<int> status = process.waitForExit(30);
        // An empty result means that the program had not ended within 30 seconds of the signal.
        ASSERT_TRUE(status.has_value());
        // The usual shell convention: 143 for SIGTERM, which is 15, 130 for SIGINT and 129 for
        // SIGHUP.
        EXPECT_EQ(*status, 128 + signalNumber) << readFile(logs.path("err"));
        EXPECT_FALSE(hasTemporary(dir)) << testing::PrintToString(dir.names());
        // Rows of 2048 * 3 = 6144 bytes are already a multiple of four, so there is no padding and
        // a whole file has 12582966 bytes.
        const uintmax_t pictureBytes = 54 + 2048u * 3 * 2048;
        // How many pictures were finished depends on timing, so their number is not checked, just
        // the size of each one present.
        for (const std::string& name : dir.names())
            EXPECT_EQ(fs::file_size(dir.path(name)), pictureBytes) << name << " is not whole";
    }
}

}  // namespace
