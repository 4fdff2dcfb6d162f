// modeler-render end to end, with no X display: a short sequence's files, a
// sequence split over several runs with --range giving the bytes of one run,
// help and version, the PNG's size against the BMP's, a texture that is bad,
// and the exit statuses of wrong command lines (nothing written) and of files
// that cannot be read or written (nothing lost).
#include "image/bmp.h"
#include "support/render_tool.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Drives the renderer as a separate program and judges it from outside, by exit status, standard
// error and the names and bytes of the files it leaves. The RenderTool fixture gives a test its
// own empty folder and starts the tool inside the data folder, so outputs are named by full paths
// into the temporary folder. Several tests are tables of command lines run against one shared
// folder, so a file left behind by one row also fails the rows after it. Expected pictures are not
// stored: a run is compared with another run of the same tool, or its BMP header with computed
// numbers.
const std::string kWarning = "Ray file format output is buggy (kelm)\n";
// The scenes are compared with this as a prefix, because the text after it changes with the pose.
// A change of the default camera or of the light has to be made here too.
const std::string kRayPreamble =
    "KVQ-raytracer 1.0\n\n"
    "camera { fov=30; position=(0,0.8,5); direction=(0,-0.8,-5); }\n\n"
    "directional_light { direction=(-1,-2,-1); color=(0.7,0.7,0.7); }\n\n";

// Gives an empty string when the variable is unset, which SetUp turns into a failure. The null
// test has to come first, since a path cannot be built from a null pointer.
std::string dataDir() {
    const char* source = std::getenv("MODELER_SOURCE_DIR");
    return source ? (fs::path(source) / "data").string() : std::string();
}

// Adds up count bytes, the lowest first: F2 17 00 00 gives 0xF2 + 0x17 * 256 = 6130. The count may
// be at most 4, as a shift of 32 bits or more is undefined for this type. Reading past the end
// throws through at() and does not return garbage.
uint32_t littleEndian(const Bytes& bytes, size_t at, size_t count) {
    uint32_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value |= static_cast<uint32_t>(bytes.at(at + i)) << (8 * i);
    return value;
}

// The header fields a 24-bit BMP of width x height must have, and its size.
void expectBmp(const std::string& path, uint32_t width, uint32_t height) {
    // The helper is called for several pictures, so a failure has to say which one it was.
    SCOPED_TRACE(path);
    const Bytes bytes = readBytes(path);
    // Rows of a BMP are padded to a multiple of four bytes. A width of 65 needs 195 bytes and gets
    // (195 + 3) / 4 * 4 = 196, while a width of 340 needs 1020 and stays at 1020.
    const uint32_t stride = (width * 3 + 3) / 4 * 4;
    // A 65x31 picture must have 54 + 196 * 31 = 6130 bytes. This is an ASSERT so that a short or
    // missing file leaves the helper before the bytes below are indexed. It leaves just the
    // helper, and the calling test goes on.
    ASSERT_EQ(bytes.size(), 54 + stride * height);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(littleEndian(bytes, 2, 4), bytes.size());
    EXPECT_EQ(littleEndian(bytes, 18, 4), width);
    // The comparison is unsigned, so a picture stored top row first, which BMP marks by a negative
    // height, would fail here.
    EXPECT_EQ(littleEndian(bytes, 22, 4), height);
    EXPECT_EQ(littleEndian(bytes, 28, 2), 24u);
}

// Googletest builds a new fixture object for each test, so files do not carry over from one test
// to the next, though they do between the runs inside one test.
class RenderTool : public testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests do not start the
    // tool in a folder with an empty name.
    void SetUp() override { ASSERT_FALSE(dataDir().empty()) << "MODELER_SOURCE_DIR is not set"; }

    // Starts the tool with the data folder as its working directory, where it finds the whole
    // textures. A test that needs another working directory calls runRenderTool itself.
    RenderRun render(std::vector<std::string> args) { return runRenderTool(args, dataDir()); }

    // Tests compare its complete list of names, so helper files that are not part of the expected
    // result belong in a second TempDir.
    TempDir dir;
};

// Checks the names, the progress text and the contents of a four-frame sequence, then repeats it
// with one output at a time to show that the outputs do not influence each other.
TEST_F(RenderTool, SequenceWritesEveryFrameUnderItsNumber) {
    // The width of 65 makes rows that need a byte of padding. The sweep takes control 11 from 0 to
    // 100 over frames 0 to 3, so that no two frames should be alike.
    const std::vector<std::string> hop = {"--frames", "4",     "--sweep",   "11=0:100",
                                          "--size",   "65x31", "--quality", "poor"};
    // Puts the shared options in front of the outputs. The parameter is a copy, so hop stays as it
    // is for the later runs.
    auto withOutputs = [&hop](std::vector<std::string> outputs) {
        outputs.insert(outputs.begin(), hop.begin(), hop.end());
        return outputs;
    };
    // One output is given as two arguments and the other in the form with an equals sign, so both
    // spellings are parsed here.
    const RenderRun run = render(
        withOutputs({"--bmp", dir.path("hop-##.bmp"), "--ray=" + dir.path("hop-##.ray")}));
    ASSERT_EQ(run.status, 0) << run.errors;
    // The two marks in the name become a number of two digits. Comparing the whole set also shows
    // that no further frame and no temporary file was left.
    EXPECT_EQ(dir.names(), (std::set<std::string>{"hop-00.bmp", "hop-01.bmp", "hop-02.bmp",
                                                  "hop-03.bmp", "hop-00.ray", "hop-01.ray",
                                                  "hop-02.ray", "hop-03.ray"}));
    // Warned once per run; progress as plain lines, standard error being a file.
    EXPECT_EQ(run.errors, kWarning + "frame 0 written (1 of 4)\nframe 1 written (2 of 4)\n"
                                     "frame 2 written (3 of 4)\nframe 3 written (4 of 4)\n");
    // Holds the full text of each scene. Equal texts fall together in a set, so a size of 4 means
    // that all four differ from each other.
    std::set<std::string> scenes;
    for (const char* frame : {"00", "01", "02", "03"}) {
        expectBmp(dir.path(std::string("hop-") + frame + ".bmp"), 65, 31);
        const std::string scene = readFile(dir.path(std::string("hop-") + frame + ".ray"));
        EXPECT_EQ(scene.compare(0, kRayPreamble.size(), kRayPreamble), 0);
        scenes.insert(scene);
    }
    EXPECT_EQ(scenes.size(), 4u) << "the sweep moves the lamp from frame to frame";

    // Each output alone gives the same files as both together.
    TempDir alone;
    // With a single mark, frame 2 is written as 2.ray, without a leading zero.
    ASSERT_EQ(render(withOutputs({"-q", "--ray", alone.path("#.ray")})).status, 0);
    ASSERT_EQ(render(withOutputs({"-q", "--bmp", alone.path("#.bmp")})).status, 0);
    for (const char* frame : {"0", "1", "2", "3"})
        for (const char* type : {".bmp", ".ray"}) {
            // One side has to be a std::string, because two character pointers cannot be added.
            SCOPED_TRACE(std::string(frame) + type);
            // Pairs for example 2.ray with hop-02.ray, the same frame under the two ways of
            // numbering.
            EXPECT_TRUE(readBytes(alone.path(frame + std::string(type))) ==
                        readBytes(dir.path("hop-0" + (frame + std::string(type)))));
        }
}

// Renders seven frames in one run and again in three runs, and compares them byte by byte. A later
// range has to arrive at the state that the frames before it would have left, although its run
// does not write them.
TEST_F(RenderTool, RangesOfASequenceGiveTheBytesOfOneRun) {
    // Wireframe, an action in progress and a sweep: everything a frame carries over.
    const std::vector<std::string> sequence = {"--frames", "7",      "--set",  "12=2",
                                               "--set",    "13=3",   "--sweep", "5=0:90",
                                               "--mode",   "wireframe", "--size", "96x80", "-q"};
    // Writes both outputs of the sequence into one subfolder. The extra arguments come last and
    // hold the range, or nothing for the whole run.
    auto run = [&](const std::string& folder, std::vector<std::string> extra) {
        std::vector<std::string> args = sequence;
        args.insert(args.end(), {"--bmp", dir.path(folder + "/f-#.bmp"), "--ray",
                                 dir.path(folder + "/f-#.ray")});
        args.insert(args.end(), extra.begin(), extra.end());
        const RenderRun result = render(args);
        EXPECT_EQ(result.status, 0) << result.errors;
        // The quiet option drops the progress lines but not the warning, which is expected once
        // from each of the four runs, as each writes ray files.
        EXPECT_EQ(result.errors, kWarning);
    };
    // The folders have to exist beforehand, because the tool fails on a missing output folder and
    // does not create it.
    fs::create_directory(dir.path("whole"));
    fs::create_directory(dir.path("split"));
    run("whole", {});
    // The ranges include both ends, so 0:0, 1:3 and 4:6 cover the frames 0 to 6 once each.
    for (const char* range : {"0:0", "1:3", "4:6"})
        run("split", {"--range", range});
    for (int frame = 0; frame < 7; ++frame)
        for (const char* type : {".bmp", ".ray"}) {
            const std::string name = "/f-" + std::to_string(frame) + type;
            SCOPED_TRACE(name);
            const Bytes whole = readBytes(dir.path("whole" + name));
            // Two empty results would compare equal, so the whole run has to have written
            // something first.
            EXPECT_FALSE(whole.empty());
            EXPECT_TRUE(whole == readBytes(dir.path("split" + name)));
        }
}

TEST_F(RenderTool, HelpVersionAndTheSettledDefault) {
    RenderRun run = render({"--help"});
    EXPECT_EQ(run.status, 0);
    // Searching backwards from position 0 can match at position 0 alone, so a result of 0 means
    // that the text starts with this line.
    EXPECT_EQ(run.output.rfind("Usage: modeler-render [OPTIONS] [POSITION_FILE]\n", 0), 0u);
    // The help says which frame a pose's values row is, as the row numbers it.
    const std::string said = "a pose's one row is frame ";
    const size_t at = run.output.find(said);
    // The position is used in sums below, and the value for not found would wrap around to a wrong
    // place in the text.
    ASSERT_NE(at, std::string::npos) << run.output;
    // Cuts out what stands between the phrase and the next comma. The phrase has 26 characters and
    // no comma itself, so with a comma 27 characters after its start the length is 27 - 26 = 1, a
    // single digit.
    const std::string frame =
        run.output.substr(at + said.size(), run.output.find(',', at) - at - said.size());
    run = render({"--values", "-"});
    EXPECT_EQ(run.status, 0) << run.errors;
    // Skips the first line, the column names, and expects the row to start with the number taken
    // from the help. The comma after it keeps a 1 from matching a row numbered 10.
    EXPECT_EQ(run.output.substr(run.output.find('\n') + 1).rfind(frame + ",", 0), 0u) << run.output;
    run = render({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, std::string("modeler-render ") + MODELER_VERSION + "\n");

    run = render({"--bmp", dir.path("lamp.bmp")});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "") << "no warning, and no progress outside a sequence";
    // No size was given, so this fixes the default one: 54 + 1020 * 296 = 301974 bytes.
    expectBmp(dir.path("lamp.bmp"), 340, 296);
}

// --help promises the PNG "a tenth to a third of the bytes" of the BMP, "about
// a quarter in the normal draw mode": the start-up frame holds a quarter to an
// eighth at its own size, at a larger one and antialiased, and the flat and
// wireframe modes hold the wider range at both ends of the quality.
TEST_F(RenderTool, APngTakesTheShareOfItsBmpsBytesThatHelpPromises) {
    const struct {
        std::vector<std::string> picture;
        double least, most;  // of the BMP's bytes
    } pictures[] = {
        {{}, 1.0 / 8, 1.0 / 4},
        {{"--size", "640x480"}, 1.0 / 8, 1.0 / 4},
        {{"--antialias", "4"}, 1.0 / 8, 1.0 / 4},
        {{"--mode", "flat", "--quality", "high"}, 1.0 / 10, 1.0 / 3},
        {{"--mode", "flat", "--quality", "poor"}, 1.0 / 10, 1.0 / 3},
        {{"--mode", "wireframe", "--quality", "high"}, 1.0 / 10, 1.0 / 3},
        {{"--mode", "wireframe", "--quality", "poor"}, 1.0 / 10, 1.0 / 3},
    };
    for (const auto& [picture, least, most] : pictures) {
        std::vector<std::string> args = picture;
        args.insert(args.end(), {"--png", dir.path("lamp.png"), "--bmp", dir.path("lamp.bmp")});
        const RenderRun run = render(args);
        ASSERT_EQ(run.status, 0) << run.errors;
        const double png = double(fs::file_size(dir.path("lamp.png")));
        const double bmp = double(fs::file_size(dir.path("lamp.bmp")));
        SCOPED_TRACE(testing::PrintToString(picture) + ": PNG " + std::to_string(png / bmp) +
                     " of the BMP's bytes");
        EXPECT_LE(png, bmp * most);
        EXPECT_GE(png, bmp * least);
    }
}

// Draws the same pose with a damaged texture and with a whole one. The damage must give a message
// and a different picture, but not a failing exit status.
TEST_F(RenderTool, ABadTextureIsNamedAndItsSurfacesAreDrawnWithoutIt) {
    // A texture in the working directory wins over the program's own, even a bad one.
    const Bytes wood = readBytes(dataDir() + "/wood.bmp");
    // Keeps the first 1000 bytes, so the file begins like the real texture and then breaks off.
    // The source must be at least that long for the iterators to stay in range.
    writeFile(dir.path("wood.bmp"), Bytes(wood.begin(), wood.begin() + 1000));
    // Calls the runner directly, because render would start in the data folder and find the whole
    // texture there.
    RenderRun run = runRenderTool({"--bmp", dir.path("plain.bmp")}, dir.dir().string());
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("\"wood.bmp\""), std::string::npos) << run.errors;
    // The other texture is not in this folder either, yet it must not be complained about: just
    // the damaged file is named.
    EXPECT_EQ(run.errors.find("monster.bmp"), std::string::npos) << run.errors;
    expectBmp(dir.path("plain.bmp"), 340, 296);

    // The same command from the data folder gives the picture to compare with.
    run = render({"--bmp", dir.path("textured.bmp")});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_FALSE(readBytes(dir.path("plain.bmp")) == readBytes(dir.path("textured.bmp")))
        << "the floor and walls lose their wood";
}

TEST_F(RenderTool, WrongCommandLinesExitWithTwoAndWriteNothing) {
    // The first two names have no number mark and stand for one file each, while the third stands
    // for one file per frame.
    const std::string bmp = dir.path("a.bmp"), ray = dir.path("a.ray"), seq = dir.path("s-#.bmp");
    // Some rows are wrong only through their numbers. Three frames are numbered 0 to 2, so the
    // range 1:3 ends one too far. With four frames, s-#.bmp becomes s-2.bmp at frame 2, which the
    // video also claims, and s-##.bmp becomes s-03.bmp at frame 3, which the values file claims.
    // Three frames into a.ray and a.bmp have no mark to tell them apart.
    const std::vector<std::vector<std::string>> lines = {
        {},
        {"--bmp", bmp, "--bogus"},
        {"--bmp", bmp, "--size", "0x296"},
        {"--bmp", bmp, "--size", "340by296"},
        {"--bmp", bmp, "--quality", "ultra"},
        {"--bmp", bmp, "--mode", "solid"},
        {"--ray", ray, "--set", "17=1"},
        {"--ray", ray, "--set", "3=tall"},
        {"--ray", ray, "--bmp", bmp, "--frames", "3"},
        {"--bmp", seq, "--frames", "0"},
        {"--bmp", seq, "--frames", "3", "--range", "1:3"},
        {"--bmp", seq, "--frames", "3", "--sweep", "11=0"},
        {"--bmp", bmp, "--range", "0:0"},
        {"--bmp", bmp, "--ray", bmp},
        {"--ray", ray, "--set", "zoom=2"},
        {"--bmp", seq, "--key", "-1=a.pos"},
        {"--bmp", seq, "--key", "2=a.pos", "--key", "2=b.pos"},
        {"--bmp", seq, "--frames", "4", "--part", "4/4"},
        {"--bmp", seq, "--frames", "4", "--part", "0/0"},
        {"--bmp", seq, "--key", "2=a.pos", "--interpolate", "spline"},
        {"--video", dir.path("v.mp4"), "--frames", "4", "--range", "0:1"},
        {"--video", dir.path("v.mp4"), "--fps", "0"},
        {"--video", dir.path("v.mp4"), "--frames", "10", "--fps", "0.0002"},
        {"--video", dir.path("v.mp4"), "--values", dir.path("./v.mp4")},
        {"--video", dir.path("s-2.bmp"), "--video-format", "mp4", "--bmp", seq, "--frames", "4"},
        {"--video", dir.path("v.avi"), "--frames", "2"},
        {"--video", dir.path("v.webm"), "--video-format", "gif", "--frames", "2"},
        {"--video", dir.path("v"), "--video-format", "mkv", "--frames", "2"},
        {"--video", "-", "--video-format", "gif", "--frames", "2", "--fps", "60"},
        {"--values", dir.path("s-03.bmp"), "--bmp", dir.path("s-##.bmp"), "--frames", "4"},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(testing::PrintToString(line));
        const RenderRun run = render(line);
        EXPECT_EQ(run.status, 2);
        // The message has to open with the program's name, so nothing, not even a warning, may be
        // printed before it.
        EXPECT_EQ(run.errors.rfind("modeler-render: ", 0), 0u) << run.errors;
        EXPECT_NE(run.errors.find("Try 'modeler-render --help'."), std::string::npos);
        // The folder is shared by all rows, so the trace of the first failing row points to the
        // command line that wrote something.
        EXPECT_TRUE(dir.names().empty());
    }
}

// A number no view can hold, given on the command line (exit 2) or drawn from a
// float a file or a sweep holds (exit 1), stops the run before any output.
TEST_F(RenderTool, NumbersAViewCannotHoldEndTheRunBeforeAnyFileIsWritten) {
    // The position files live apart from the outputs, so that dir can be required to be entirely
    // empty after each run.
    TempDir inputs;
    // The first line holds the seven camera numbers, and a further line sets one control by its
    // index. Here control 3, the height, gets 1e38, which a float can still hold, so the file is
    // read and the refusal comes when the pose is to be drawn.
    writeFile(inputs.path("tall.pos"), "0.2 3.141593 -20 0 0 0 0\n3 1e38\n");
    // The third camera number is the dolly. 3e38 lies just below the largest float, about 3.4e38,
    // so this file too is accepted on reading and refused for drawing.
    writeFile(inputs.path("far.pos"), "0.2 3.141593 3e38 0 0 0 -2e38\n");
    // 1e39 is beyond a float, so this one is refused while the file is read, with a message that
    // names the file and not a frame.
    writeFile(inputs.path("huge.pos"), "0.2 3.141593 -1e39 0 0 0 0\n");
    // A harmless pose for frame 0, so that a run using it as first key meets the large number
    // later on.
    writeFile(inputs.path("start.pos"), "0.2 3.141593 -20 0 0 0 0\n");
    const std::string ray = dir.path("a.ray"), glb = dir.path("a.glb"), csv = dir.path("a.csv"),
                      bmp = dir.path("a.bmp"), pov = dir.path("a.pov");
    // Several kinds of output at once, so a refusal that comes after one of them was written shows
    // up as a file in dir.
    const std::vector<std::string> all = {"--ray", ray, "--gltf", glb, "--values", csv,
                                          "--bmp", bmp, "--pov", pov};
    const std::vector<std::string> sequence = {"--frames", "3", "--ray", dir.path("s-#.ray"),
                                               "--bmp", dir.path("s-#.bmp"), "--gltf", glb,
                                               "--values", csv, "--video", dir.path("s.mp4")};
    // Appends the arguments under test to a copy of the outputs, leaving the shared lists
    // unchanged for the next row.
    auto with = [](std::vector<std::string> outputs, const std::vector<std::string>& more) {
        outputs.insert(outputs.end(), more.begin(), more.end());
        return outputs;
    };
    // For status 2 the message is given without the program's name and the closing hint, which the
    // loop adds. For status 1 it is the whole of standard error. With three frames, frame 1 lies
    // halfway, so a sweep from 1 to 1e38 reaches about 5e37 there, and that is the number the
    // message must show. The key files meet the same value at frame 1, between the start pose and
    // 1e38 at frame 2.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {with({"--bmp", bmp}, {"--set", "dolly=1e300"}), 2,
         "--set dolly=1e300: \"1e300\" is not a number the camera can hold"},
        {with(all, {"--set", "dolly=1e308"}), 2,
         "--set dolly=1e308: \"1e308\" is not a number the camera can hold"},
        {with(sequence, {"--sweep", "15=1e308:-1e308"}), 2,
         "--sweep 15=1e308:-1e308: \"1e308\" is not a number a control can hold"},
        {with(sequence, {"--sweep", "elevation=1e308:-1e308"}), 2,
         "--sweep elevation=1e308:-1e308: \"1e308\" is not a number the camera can hold"},
        {with(sequence, {"--sweep", "dolly=0:1:2"}), 2,
         "--sweep \"dolly=0:1:2\" is not INDEX=FROM:TO or NAME=FROM:TO"},
        {with(all, {"--set", "3=1e38"}), 1, "modeler-render: Height 1e+38 is too large to draw\n"},
        {with(sequence, {"--sweep", "3=1:1e38"}), 1,
         "modeler-render: frame 1: Height 5e+37 is too large to draw\n"},
        {with(all, {inputs.path("tall.pos")}), 1,
         "modeler-render: Height 1e+38 is too large to draw\n"},
        {with(all, {inputs.path("far.pos")}), 1,
         "modeler-render: dolly 3e+38 is too large to draw\n"},
        {with(sequence, {"--key", "0=" + inputs.path("start.pos"), "--key",
                         "2=" + inputs.path("tall.pos")}),
         1, "modeler-render: frame 1: Height 5e+37 is too large to draw\n"},
        {with(sequence, {"--key", "0=" + inputs.path("start.pos"), "--key",
                         "2=" + inputs.path("huge.pos")}),
         1, "modeler-render: the key file " + inputs.path("huge.pos") +
                " is refused: the camera's dolly on its first line is too large\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const RenderRun run = render(c.args);
        EXPECT_EQ(run.status, c.status);
        if (c.status == 2)
            EXPECT_EQ(run.errors,
                      "modeler-render: " + c.message + "\nTry 'modeler-render --help'.\n");
        else
            EXPECT_EQ(run.errors, c.message);
        // In the rows that fail at frame 1, frame 0 could be drawn, yet its files must be missing
        // as well: the numbers of the sequence are checked ahead of the first write.
        EXPECT_TRUE(dir.names().empty()) << testing::PrintToString(dir.names());
    }

    // The values file alone draws nothing: it holds the frame's own numbers, all finite.
    const RenderRun values = render({"--values", csv, "--set", "3=1e38"});
    EXPECT_EQ(values.status, 0) << values.errors;
    const std::string rows = readFile(csv);
    // This is the float nearest to 1e38 written out in full, which shows that the value passed
    // through a float and was not cut or rounded further when printed.
    EXPECT_NE(rows.find(",99999996802856924650656260769173209088.000000,"), std::string::npos)
        << rows;
    // Starts at the first line break, since the column names may contain these letters. In the
    // rows, an n or an i could come only from inf or nan.
    EXPECT_EQ(rows.find_first_of("ni", rows.find('\n')), std::string::npos) << "no inf, no nan";
}

// Each row names a file that already exists along with something that must fail, then checks that
// the existing file still has its old text.
TEST_F(RenderTool, FilesThatCannotBeReadOrWrittenExitWithOneAndLoseNothing) {
    // The first line has three numbers where seven are needed.
    writeFile(dir.path("short.pos"), "0.2 3.14 -20\n0 1\n");
    writeFile(dir.path("keep.ray"), "earlier\n");
    writeFile(dir.path("keep.bmp"), "earlier\n");
    // The message is a part of standard error, not all of it. In the rows with a missing folder it
    // is the picture that cannot be written, and the ray file, which could be, must still be left
    // alone.
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"missing position file",
         {dir.path("missing.pos"), "--ray", dir.path("keep.ray")},
         "cannot read the position file"},
        {"position file without the camera",
         {dir.path("short.pos"), "--ray", dir.path("keep.ray")},
         "is refused: its first line does not hold the seven camera numbers"},
        {"missing output folder: the picture fails, the ray file is not touched",
         {"--bmp", dir.path("no/such/folder/a.bmp"), "--ray", dir.path("keep.ray")},
         "cannot write"},
        {"a picture larger than the renderer allows",
         {"--size", "100000x100000", "--bmp", dir.path("keep.bmp")},
         "larger than"},
        {"missing output folder for a PNG picture",
         {"--png", dir.path("no/such/folder/a.png"), "--ray", dir.path("keep.ray")},
         "cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderRun run = render(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        // Both files are checked after each row, whichever of them the command line named, and
        // they are not written anew between rows.
        EXPECT_EQ(readFile(dir.path("keep.ray")), "earlier\n");
        EXPECT_EQ(readFile(dir.path("keep.bmp")), "earlier\n");
    }
}

// Every output is opened before the first frame is drawn: an output that cannot
// be written ends the run at once, before another output's first frame. A run
// that drew first would draw 2147483647 frames (and time out here).
TEST_F(RenderTool, AnOutputThatCannotBeWrittenEndsTheRunBeforeAnyFrameIsDrawn) {
    // An ordinary file used as if it were a folder in some of the paths, which gives the reason
    // "Not a directory".
    writeFile(dir.path("plain"), "x");
    fs::create_directory(dir.path("folder"));
    fs::create_directory(dir.path("read-only"));
    // Without write permission no file can be created inside, although the folder can be listed
    // and entered.
    ASSERT_EQ(chmod(dir.path("read-only").c_str(), 0555), 0);
    // Taken after the last fixture is made. A run that ends in time must leave exactly these
    // names.
    const std::set<std::string> fixtures = dir.names();
    const std::vector<std::string> endless = {"-q", "--frames", "2147483647"};
    // Rows that give four values keep the default of the last member. The one with false depends
    // on permission bits, which do not stop root.
    const struct {
        std::vector<std::string> frames;  // empty: a pose
        const char* option;
        std::string path;
        const char* reason;
        bool failsForRoot = true;  // root may write into a read-only folder
    } cases[] = {
        {endless, "--gltf", dir.path("nodir/g.glb"), "No such file or directory"},
        {endless, "--gltf", dir.path("nodir/g-#.glb"), "No such file or directory"},
        {endless, "--bmp", dir.path("nodir/f-#.bmp"), "No such file or directory"},
        {endless, "--png", dir.path("nodir/f-#.png"), "No such file or directory"},
        {endless, "--ray", dir.path("nodir/f-#.ray"), "No such file or directory"},
        {endless, "--pov", dir.path("nodir/f-#.pov"), "No such file or directory"},
        {endless, "--video", dir.path("nodir/v.mp4"), "No such file or directory"},
        {endless, "--values", dir.path("nodir/v.csv"), "No such file or directory"},
        {endless, "--bmp", dir.path("plain/f-#.bmp"), "Not a directory"},
        {endless, "--video", dir.path("folder"), "Is a directory"},
        {endless, "--gltf", dir.path("folder"), "Is a directory"},
        {endless, "--bmp", dir.path("read-only/f-#.bmp"), "Permission denied", false},
        {{}, "--gltf", dir.path("nodir/pose.glb"), "No such file or directory"},
        {{}, "--pov", dir.path("nodir/pose.pov"), "No such file or directory"},
        {{}, "--png", dir.path("plain/pose.png"), "Not a directory"},
        {{}, "--values", dir.path("plain/pose.csv"), "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.path);
        if (!c.failsForRoot && geteuid() == 0) {
            std::printf("  (root writes into a read-only folder: %s not run)\n", c.path.c_str());
            continue;
        }
        // A numbered picture, or ray file, of the test's own shows whether a frame was drawn.
        const bool sequence = !c.frames.empty();
        std::vector<std::string> args = c.frames;
        // The second output is of another kind than the one under test, so the same option is not
        // given twice. It points to a place that can be written, so it would appear if drawing
        // began.
        if (std::string(c.option) == "--bmp")
            args.insert(args.end(), {"--ray", dir.path(sequence ? "drawn-#.ray" : "drawn.ray")});
        else
            args.insert(args.end(), {"--bmp", dir.path(sequence ? "drawn-#.bmp" : "drawn.bmp")});
        // The output that must fail is put last, so a tool that handled its outputs in the order
        // given would reach the good one first.
        args.insert(args.end(), {c.option, c.path});
        const RenderRun run = render(args);
        EXPECT_EQ(run.status, 1) << run.errors;
        // The path is expected as it was typed, with the number mark still in it, followed by the
        // system's reason.
        EXPECT_NE(run.errors.find("cannot write " + c.path + ": " + c.reason), std::string::npos)
            << run.errors;
        EXPECT_EQ(dir.names(), fixtures) << "a frame was drawn, or a temporary left";
        // A path that names the folder itself must not end in a file placed inside it.
        EXPECT_TRUE(fs::is_empty(dir.path("folder")));
    }
}

TEST_F(RenderTool, AFrameThatFailsEndsTheRunAndKeepsTheFramesBefore) {
    fs::create_directory(dir.path("seq-1.ray"));  // frame 1 cannot replace a folder
    const RenderRun run =
        render({"--frames", "3", "--ray", dir.path("seq-#.ray"), "--sweep", "5=0:90"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("frame 1: --ray: cannot write " + dir.path("seq-1.ray")),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(readFile(dir.path("seq-0.ray")).compare(0, kRayPreamble.size(), kRayPreamble), 0);
    EXPECT_EQ(dir.names(), (std::set<std::string>{"seq-0.ray", "seq-1.ray"}));
}

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A frame's files are put in place only once every output has written its own:
// an output that fails leaves every file of that frame as it was, while the
// frames before it stay written and no temporary is left.
TEST_F(RenderTool, AnOutputThatFailsLeavesTheFilesOfItsFrameAsTheyWere) {
    auto twoFrames = [](std::vector<std::string> outputs) {
        outputs.insert(outputs.begin(), {"-q", "--frames", "2", "--sweep", "5=0:90"});
        return outputs;
    };
    const std::vector<std::string> allFour = twoFrames(
        {"--png", "o-#.png", "--bmp", "b-#.bmp", "--ray", "r-#.ray", "--pov", "full/s-#.pov"});
    const struct {
        const char* name;
        std::vector<std::string> args;  // names in the case's folder, its working folder
        rlim_t fileSize;                // the largest file the run may write; 0: any
        const char* folder;             // a folder in place of this file; null: none
        const char* message;
        std::vector<std::string> kept;      // there before the run, and left as they were
        std::vector<std::string> replaced;  // there before the run, and written anew
        bool scenePlaced;  // a scene put in place, with its textures beside it
    } cases[] = {
        // The 70 kB PNG fits, the 190 kB texture copied beside the scene does not.
        {"a full disk for the scene's textures, on the first frame",
         twoFrames({"--png", "o-#.png", "--pov", "full/s-#.pov"}), 100000, nullptr,
         "frame 0: --pov: cannot copy the texture ", {"o-0.png", "o-1.png"}, {}, false},
        {"a full disk for a pose's scene", {"--png", "o.png", "--pov", "full/s.pov"}, 100000,
         nullptr, "modeler-render: --pov: cannot copy the texture ", {"o.png", "full/s.pov"}, {},
         false},
        {"a folder in place of the second frame's scene", allFour, 0, "full/s-1.pov",
         "frame 1: --pov: cannot write full/s-1.pov: Is a directory",
         {"o-1.png", "b-1.bmp", "r-1.ray"}, {"o-0.png", "b-0.bmp", "r-0.ray", "full/s-0.pov"},
         true},
        {"a folder in place of the second frame's picture", allFour, 0, "o-1.png",
         "frame 1: --png: cannot write o-1.png: Is a directory", {"b-1.bmp"},
         {"o-0.png", "b-0.bmp", "r-0.ray", "full/s-0.pov"}, true},
        // The scene took the frame and copied its textures, which go with it.
        {"a folder in place of the first frame's glTF file",
         twoFrames({"--pov", "full/s-#.pov", "--gltf", "g-#.glb"}), 0, "g-0.glb",
         "frame 0: --gltf: cannot write g-0.glb: Is a directory", {"full/s-0.pov"}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir work;
        fs::create_directory(work.path("full"));
        if (c.folder)
            fs::create_directory(work.path(c.folder));
        for (const std::vector<std::string>* files : {&c.kept, &c.replaced})
            for (const std::string& file : *files)
                writeFile(work.path(file), "earlier\n");
        const std::set<std::string> sceneFolder = namesIn(work.dir() / "full");
        RenderRun run;
        {
            std::optional<FileSizeLimit> limit;  // the child inherits it
            if (c.fileSize)
                limit.emplace(c.fileSize);
            run = runRenderTool(c.args, work.dir().string());
        }
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        for (const std::string& file : c.kept)
            EXPECT_EQ(readFile(work.path(file)), "earlier\n") << file;
        for (const std::string& file : c.replaced)
            EXPECT_NE(readFile(work.path(file)), "earlier\n") << file;
        if (!c.scenePlaced) {
            EXPECT_EQ(namesIn(work.dir() / "full"), sceneFolder) << "textures left";
        }
        for (const fs::path& folder : {work.dir(), work.dir() / "full"})
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_NE(entry.path().filename().string().rfind(".save-", 0), 0u)
                    << "a temporary left: " << entry.path();
    }
}

TEST_F(RenderTool, AFullDiskKeepsThePictureThatWasThere) {
    for (const char* format : {"bmp", "png"}) {
        SCOPED_TRACE(format);
        // A folder for each format, so that the list of names at the end can be compared exactly.
        TempDir folder;
        const std::string keep = folder.path(std::string("keep.") + format);
        writeFile(keep, "earlier\n");
        RenderRun run;
        {
            // The child inherits it: neither the 300 kB BMP nor the 70 kB PNG fits.
            FileSizeLimit limit(20000);
            run = render({std::string("--") + format, keep});
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find("cannot write " + keep), std::string::npos) << run.errors;
        // The old text survives because a failed write must not have touched the target, and the
        // next check shows that the unfinished part is gone too.
        EXPECT_EQ(readFile(keep), "earlier\n");
        EXPECT_EQ(folder.names(), std::set<std::string>{std::string("keep.") + format});
    }
}

} // namespace
