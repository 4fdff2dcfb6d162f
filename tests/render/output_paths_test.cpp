// One file, one output: the name patterns of numbered outputs against a brute
// force over the frames, and the whole check over spellings, links and frames
// of real files in a scratch folder.
#include "render/sequence/name_patterns.h"
#include "render/sequence/output_paths.h"

#include <gtest/gtest.h>
#include "support/test_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every name of a pattern over its frames, written out one by one.
std::set<std::string> allNames(const NamePattern& pattern) {
    // The set folds equal names into one entry, so a pattern that writes the same name for several
    // frames still compares correctly. The loop includes the last frame, so that frame must stay
    // below the largest int, or the counter would overflow. Keep the ranges small here.
    std::set<std::string> names;
    for (int frame = pattern.first; frame <= pattern.last; ++frame)
        names.insert(nameAt(pattern, frame));
    return names;
}

// Checks sameNameFrames against the plain definition: two patterns meet when their sets of written
// names share an element.
TEST(NamePatterns, TwoPatternsMeetExactlyWhenTheirWrittenOutNamesDo) {
    std::vector<NamePattern> patterns;
    // The ranges cross the points where numbers gain a digit: 9 to 10, 99 to 100 and 999 to 1000.
    // There a padded and an unpadded run start or stop agreeing.
    const struct { int first, last; } ranges[] = {{0, 120}, {5, 15}, {95, 1003}};
    // Prefixes ending in digits and the suffix "0" let fixed text stand in for digits of the
    // number: "a" with frame 10 and "a1" with frame 0 both give a10. The table holds 5 * 4 * 3 * 3
    // = 180 patterns.
    for (const char* prefix : {"", "a", "a1", "1", "10"})
        for (int width : {0, 1, 2, 3})
            for (const char* suffix : {"", "0", ".b"})
                for (const auto& range : ranges)
                    patterns.push_back({prefix, width, suffix, range.first, range.last});
    // Written out once per pattern, in the same order, so names[i] belongs to patterns[i] and the
    // pair loop below need not rebuild the sets.
    std::vector<std::set<std::string>> names;
    for (const NamePattern& pattern : patterns)
        names.push_back(allNames(pattern));
    int meetings = 0;
    for (size_t i = 0; i < patterns.size(); ++i) {
        const NamePattern& a = patterns[i];
        const std::set<std::string>& namesA = names[i];
        // Starts at 0 and not at i, so each pair is tried in both orders and each pattern also
        // against itself. An answer that depends on the order of the arguments would show up.
        for (size_t j = 0; j < patterns.size(); ++j) {
            const NamePattern& b = patterns[j];
            const std::set<std::string>& namesB = names[j];
            bool meet = false;
            for (const std::string& name : namesA)
                if (namesB.count(name)) {
                    meet = true;
                    break;
                }
            const auto frames = sameNameFrames(a, b);
            // An assertion that ends the test at the first wrong pair, since one mistake could
            // otherwise print thousands of failures.
            ASSERT_EQ(frames.has_value(), meet)
                << "'" << a.prefix << "' " << a.width << " '" << a.suffix << "' " << a.first << ".."
                << a.last << " against '" << b.prefix << "' " << b.width << " '" << b.suffix << "' "
                << b.first << ".." << b.last;
            if (!frames)
                continue;
            ++meetings;
            // Two patterns may share many names, so the test does not demand a particular pair of
            // frames, just that the returned pair really gives one name.
            EXPECT_EQ(nameAt(a, frames->first), nameAt(b, frames->second));
            // The frame is held to its range just where the pattern has a run of digits; for width
            // 0 the returned number is left unchecked.
            if (a.width > 0) {
                EXPECT_GE(frames->first, a.first);
                EXPECT_LE(frames->first, a.last);
            }
            if (b.width > 0) {
                EXPECT_GE(frames->second, b.first);
                EXPECT_LE(frames->second, b.last);
            }
        }
    }
    // Guards against a table that passes because nearly no pair shares a name, which would leave
    // the frame checks above almost unused.
    EXPECT_GT(meetings, 1000) << "the table hardly meets: it tests little";
}

TEST(NamePatterns, FramesFarApartAndWideRunsNeedNoLoopOverTheFrames) {
    // The largest 32-bit int. Writing out the names, as the test above does, is out of the
    // question for this range.
    const int most = 2147483647;
    // Frame 2147483647 of one is frame 147483647 of the other.
    const auto far =
        sameNameFrames(namePattern("n-#", true, 0, most), namePattern("n-2#", true, 0, most));
    // Must stop the test on failure, because the next lines dereference the result.
    ASSERT_TRUE(far.has_value());
    EXPECT_EQ(nameAt(namePattern("n-#", true, 0, most), far->first),
              nameAt(namePattern("n-2#", true, 0, most), far->second));
    // Twelve and ten digits: the same names for every frame, although the runs differ.
    const auto wide = sameNameFrames(namePattern("w" + std::string(12, '#'), true, 7, most),
                                     namePattern("w00" + std::string(10, '#'), true, 7, most));
    ASSERT_TRUE(wide.has_value());
    // Frame 7 is w000000000007 under both patterns: twelve padded digits, or "00" and ten padded
    // digits. As the names agree frame by frame, a meeting has to give the same frame twice.
    EXPECT_EQ(wide->first, wide->second);
    // An int has at most ten digits, so neither run outgrows its padding. The first pattern always
    // writes twelve digits after the w, the second eleven, and the names can never be equal.
    EXPECT_FALSE(sameNameFrames(namePattern("w" + std::string(12, '#'), true, 0, most),
                                namePattern("w1" + std::string(10, '#'), true, 0, most)));
    // The width is a minimum: 123 does not fit two digits and is written in full, so the name is
    // read back. The next line refuses 0123, as frame 123 is never written with that extra zero,
    // and the last one refuses 201 for lying past frame 200.
    EXPECT_EQ(frameOfName(namePattern("f-##.bmp", true, 0, 200), "f-123.bmp"), 123);
    EXPECT_EQ(frameOfName(namePattern("f-##.bmp", true, 0, 200), "f-0123.bmp"), std::nullopt);
    EXPECT_EQ(frameOfName(namePattern("f-##.bmp", true, 0, 200), "f-201.bmp"), std::nullopt);
}

struct OutputCase {
    const char* what;
    std::vector<OutputPath> outputs;
    OutputFrames frames;
    const char* clash;  // part of the message; null when the outputs are allowed together
};

// Not a sequence, so a # in a name stays an ordinary letter.
const OutputFrames kOneFrame{false, 61, 61};

TEST(OutputPaths, TwoOutputsThatReachOneFileAreRefusedNamingBoth) {
    TempDir dir;
    fs::create_directory(dir.path("w"));
    writeFile(dir.path("w/real.out"), "x");
    fs::create_symlink("real.out", dir.path("w/link.out"));
    fs::create_symlink("notyet.out", dir.path("w/dangling.out"));
    fs::create_hard_link(dir.path("w/real.out"), dir.path("w/hard.out"));
    fs::create_symlink("w", dir.path("wlink"));
    writeFile(dir.path("w/f-0.bmp"), "frame 0");
    fs::create_symlink("f-0.bmp", dir.path("w/f-1.bmp"));
    fs::create_symlink("g-0.bmp", dir.path("w/g-1.bmp"));
    const std::string wide = std::string(12, '#');
    const OutputCase cases[] = {
        {"the same name",
         {{"--ray", "same", false}, {"--bmp", "./same", true}},
         kOneFrame,
         "--ray same and --bmp ./same name the same file"},
        {"up and back down",
         {{"--ray", "../w/same.out", false}, {"--bmp", "same.out", true}},
         kOneFrame,
         "--ray ../w/same.out and --bmp same.out name the same file"},
        {"absolute and relative",
         {{"--ray", dir.path("w/new.out"), false}, {"--bmp", "new.out", true}},
         kOneFrame,
         "name the same file"},
        {"through a linked folder",
         {{"--ray", "../wlink/new.out", false}, {"--bmp", "new.out", true}},
         kOneFrame,
         "name the same file"},
        {"a link and its file",
         {{"--ray", "link.out", false}, {"--bmp", "real.out", true}},
         kOneFrame,
         "--ray link.out and --bmp real.out name the same file"},
        {"a link to a file not there yet",
         {{"--ray", "dangling.out", false}, {"--bmp", "notyet.out", true}},
         kOneFrame,
         "name the same file"},
        {"a hard link",
         {{"--ray", "hard.out", false}, {"--bmp", "real.out", true}},
         kOneFrame,
         "--ray hard.out and --bmp real.out name the same file"},
        {"frame 10 of one is frame 0 of the other",
         {{"--ray", "a#", false}, {"--bmp", "a1#", true}},
         {true, 0, 19},
         "--ray a# at frame 10 and --bmp a1# at frame 0 name the same file, a10"},
        {"padded to different widths",
         {{"--ray", "f-#.x", false}, {"--bmp", "f-##.x", true}},
         {true, 0, 19},
         "at frame 10 and --bmp f-##.x at frame 10 name the same file"},
        {"a frame and a fixed name",
         {{"--ray", "a-#.out", false}, {"--bmp", "a-7.out", true}},
         {true, 0, 9},
         "--ray a-#.out at frame 7 and --bmp a-7.out name the same file"},
        {"runs wider than any frame number",
         {{"--ray", "w" + wide, false}, {"--bmp", "w00" + std::string(10, '#'), true}},
         {true, 0, 9},
         "name the same file"},
        {"a frame linked to another frame of the same output",
         {{"--bmp", "f-#.bmp", true}},
         {true, 0, 1},
         "name the same file"},
        {"a frame linked to the name of another frame, not there yet",
         {{"--bmp", "g-#.bmp", true}},
         {true, 0, 1},
         "at frame 0 and --bmp g-#.bmp at frame 1"},
        {"standard output twice",
         {{"--ray", "-", false}, {"--bmp", "-", true}},
         kOneFrame,
         "--ray - and --bmp - both write to standard output"},
        // Allowed together.
        {"different names",
         {{"--ray", "a#", false}, {"--bmp", "b#", true}},
         {true, 0, 19},
         nullptr},
        {"numbers that never meet in the frames written",
         {{"--ray", "a#", false}, {"--bmp", "a1#", true}},
         {true, 0, 9},
         nullptr},
        {"padding that keeps them apart",
         {{"--ray", "f-#.x", false}, {"--bmp", "f-##.x", true}},
         {true, 0, 9},
         nullptr},
        {"hashes outside a sequence are letters",
         {{"--ray", "a#", false}, {"--bmp", "a1#", true}},
         kOneFrame,
         nullptr},
        {"one name in two folders",
         {{"--ray", "../same.out", false}, {"--bmp", "same.out", true}},
         kOneFrame,
         nullptr},
        {"one output alone", {{"--bmp", "f-#.bmp", true}}, {true, 0, 0}, nullptr},
        {"an output not given", {{"--ray", "", false}, {"--bmp", "", true}}, kOneFrame, nullptr},
    };
    WorkingDirectory inW(dir.path("w"));
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const bool allowed = checkOutputPaths(c.outputs, c.frames, error);
        if (!c.clash) {
            EXPECT_TRUE(allowed) << error;
            continue;
        }
        EXPECT_FALSE(allowed);
        EXPECT_NE(error.find(c.clash), std::string::npos) << error;
    }
    EXPECT_EQ(readFile(dir.path("w/real.out")), "x") << "the check wrote a file";
    EXPECT_FALSE(fs::exists(dir.path("w/notyet.out")));
}

TEST(OutputPaths, ACharacterDeviceTakesSeveralOutputs) {
    // A node of the scratch folder's own: the machine's /dev stays out of the tests.
    if (geteuid() != 0)
        GTEST_SKIP() << "making a device node needs root";
    TempDir dir;
    const std::string null = dir.path("null");
    ASSERT_EQ(mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    std::string error;
    EXPECT_TRUE(checkOutputPaths({{"--ray", null, false}, {"--bmp", null, true}}, kOneFrame, error))
        << error;
}

TEST(OutputPaths, StandardOutputMeetsTheFileItIsAndNoPictureGoesToATerminal) {
    TempDir dir;
    const std::string file = dir.path("out.bmp");
    writeFile(file, "");
    std::fflush(stdout);
    const int savedStdout = dup(STDOUT_FILENO);
    auto checkWithStandardOutputAt = [&](int fd, const std::vector<OutputPath>& outputs) {
        dup2(fd, STDOUT_FILENO);
        std::string error;
        checkOutputPaths(outputs, kOneFrame, error);
        dup2(savedStdout, STDOUT_FILENO);
        return error;
    };
    // modeler-render --bmp - --ray out.bmp >out.bmp
    const int fileFd = open(file.c_str(), O_WRONLY);
    EXPECT_NE(checkWithStandardOutputAt(fileFd, {{"--bmp", "-", true}, {"--ray", file, false}})
                  .find("--bmp - and --ray " + file + " name the same file"),
              std::string::npos);
    close(fileFd);

    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const int side = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(side, 0);
    EXPECT_NE(checkWithStandardOutputAt(side, {{"--bmp", "-", true}})
                  .find("--bmp -: standard output is a terminal"),
              std::string::npos);
    EXPECT_NE(checkWithStandardOutputAt(side, {{"--bmp", ptsname(terminal), true}})
                  .find("that is the terminal"),
              std::string::npos);
    EXPECT_EQ(checkWithStandardOutputAt(side, {{"--ray", "-", false}}), "")
        << "a text file may go to a terminal";
    close(side);
    close(terminal);
    close(savedStdout);
}

}  // namespace
