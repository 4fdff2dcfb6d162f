// modeler-render's command line without a display: good command lines and the
// options they give, bad ones and the problem they name, the frame numbers in
// output names and the control values of a sweep.
#include "render/cli/render_options.h"
#include "render/cli/usage_text.h"
#include "render/sequence/frame_names.h"
#include "render/sequence/frame_schedule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Every field, so that a wrong one shows in the failure message.
std::string describe(const RenderOptions& o) {
    std::ostringstream out;
    out << "pos=" << o.positionFile << " outputs=";
    for (const auto& [format, path] : o.outputs)
        out << outputKind(format).option << "=" << path << ",";
    out << " fps=" << o.fps << " preset=" << o.videoPreset << " crf=" << o.videoCrf << " size=" << o.width << "x" << o.height
        << " quality=" << static_cast<int>(o.quality) << " mode=" << static_cast<int>(o.mode)
        << " sequence=" << o.sequence << " frames=" << o.frameCount << " range=" << o.firstFrame
        << ":" << o.lastFrame << " part=" << o.partGiven << ":" << o.part.index << "/"
        << o.part.count << " interpolate=" << static_cast<int>(o.interpolation)
        << " strict=" << o.strict << " quiet=" << o.quiet << " antialias=" << o.antialias
        << " jobs=" << o.jobs
        << " video-format=" << videoFormatName(o.videoFormat) << " keys=";
    for (const KeyFile& key : o.keys)
        out << key.frame << "=" << key.path << ",";
    out << " set=";
    out.precision(17);
    for (const ControlSetting& s : o.settings)
        out << s.index << "=" << s.value << ",";
    out << " sweep=";
    for (const ControlSweep& s : o.sweeps)
        out << s.index << "=" << s.from << ":" << s.to << ",";
    return out.str();
}

// A sequence of frames frames, of which first..last are written.
void setSequence(RenderOptions& o, int frames, int first, int last) {
    // Both ends are written frames counted from 0, so a whole sequence of 61 frames is (61, 0,
    // 60). The four fields are set together because the parser fills in the range even when
    // --range is not given.
    o.sequence = true;
    o.frameCount = frames;
    o.firstFrame = first;
    o.lastFrame = last;
}

// A command line and the changes it makes to default options. The function names only what
// differs, so a field changed by mistake shows up as a difference too.
struct GoodLine {
    std::vector<std::string> args;
    std::function<void(RenderOptions&)> expect;  // applied to the defaults
};

TEST(RenderCommandLine, GoodLinesGiveTheirOptions) {
    const GoodLine lines[] = {
        {{"--ray", "a.ray"}, [](RenderOptions& o) { o.outputs[OutputFormat::Ray] = "a.ray"; }},
        {{"--bmp=a.bmp", "--ray=b.ray", "pose.pos"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Bmp] = "a.bmp";
             o.outputs[OutputFormat::Ray] = "b.ray";
             o.positionFile = "pose.pos";
         }},
        {{"pose.pos", "--bmp", "a.bmp", "--size", "1920x1080", "--quality", "poor", "--mode",
          "wireframe", "-q"},
         [](RenderOptions& o) {
             o.positionFile = "pose.pos";
             o.outputs[OutputFormat::Bmp] = "a.bmp";
             o.width = 1920;
             o.height = 1080;
             o.quality = RenderQuality::Poor;
             o.mode = DrawMode::Wireframe;
             o.quiet = true;
         }},
        {{"--bmp", "a.bmp", "--quality=medium", "--mode=flat", "--size=1x1"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Bmp] = "a.bmp";
             o.quality = RenderQuality::Medium;
             o.mode = DrawMode::FlatShaded;
             o.width = o.height = 1;
         }},
        // --set values pass through float, as a position file's values do; later ones win.
        {{"--ray", "a.ray", "--set", "11=0.1", "--set=16=-2.5e1", "--set", "11=30"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Ray] = "a.ray";
             o.settings = {{11, static_cast<double>(0.1f)}, {16, -25.0}, {11, 30.0}};
         }},
        {{"--frames", "61", "--ray", "poke-##.ray"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Ray] = "poke-##.ray";
             setSequence(o, 61, 0, 60);
         }},
        {{"--frames=101", "--sweep", "11=0:100", "--sweep=9=0:-90", "--range", "25:75", "--bmp",
          "out/hop-####.bmp"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Bmp] = "out/hop-####.bmp";
             setSequence(o, 101, 25, 75);
             o.sweeps = {{11, 0, 100}, {9, 0, -90}};
         }},
        // One frame needs no '#', and a sweep of one frame stays at FROM.
        {{"--frames", "1", "--bmp", "one.bmp", "--sweep", "0=-5:5"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Bmp] = "one.bmp";
             setSequence(o, 1, 0, 0);
             o.sweeps = {{0, -5, 5}};
         }},
        // A glTF name needs no '#' in a sequence: it is then one animated file.
        {{"--gltf", "hop.glb", "--frames", "61", "--range", "10:20"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Gltf] = "hop.glb";
             setSequence(o, 61, 10, 20);
         }},
        // Both pictures of one frame, and PNG pictures numbered in a sequence.
        {{"--png", "pose.png", "--bmp=pose.bmp"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Png] = "pose.png";
             o.outputs[OutputFormat::Bmp] = "pose.bmp";
         }},
        {{"--frames", "12", "--png", "hop-##.png"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Png] = "hop-##.png";
             setSequence(o, 12, 0, 11);
         }},
        {{"--png", "-"}, [](RenderOptions& o) { o.outputs[OutputFormat::Png] = "-"; }},
        {{"--gltf=pose.glb", "--bmp", "pose.bmp"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Gltf] = "pose.glb";
             o.outputs[OutputFormat::Bmp] = "pose.bmp";
         }},
        // Different names at every frame written: f-1# at 20..29 is f-120..f-129.
        {{"--gltf", "f-1#.x", "--ray", "f-##.x", "--frames", "30", "--range", "20:29"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Gltf] = "f-1#.x";
             o.outputs[OutputFormat::Ray] = "f-##.x";
             setSequence(o, 30, 20, 29);
         }},
        {{"--frames", "2", "--video", "v.mp4", "--preset", "ultrafast", "--crf", "0"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Video] = "v.mp4";
             setSequence(o, 2, 0, 1);
             o.videoPreset = "ultrafast";
             o.videoCrf = 0;
         }},
        {{"--frames", "2", "--video=v.mp4", "--preset=placebo", "--crf=51"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Video] = "v.mp4";
             setSequence(o, 2, 0, 1);
             o.videoPreset = "placebo";
             o.videoCrf = 51;
         }},
        {{"--bmp", "a.bmp", "--video=v.mp4", "--antialias=1"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Bmp] = "a.bmp";
             o.outputs[OutputFormat::Video] = "v.mp4";
         }},
        {{"--video", "v.mp4", "--antialias=8"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Video] = "v.mp4";
             o.antialias = 8;
         }},
        {{"--bmp", "a.bmp", "--antialias", "+3"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Bmp] = "a.bmp";
             o.antialias = 3;
         }},
        {{"--frames", "4", "--bmp", "a-#.bmp", "--jobs", "1"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Bmp] = "a-#.bmp";
             setSequence(o, 4, 0, 3);
             o.jobs = 1;
         }},
        {{"--frames", "4", "--video", "v.mp4", "--jobs=128"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Video] = "v.mp4";
             setSequence(o, 4, 0, 3);
             o.jobs = 128;
         }},
        // More workers than frames is allowed: the run starts no more than it has frames.
        {{"--bmp", "a.bmp", "--jobs", "+7"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Bmp] = "a.bmp";
             o.jobs = 7;
         }},
        // The video's format from its name, or --video-format for a name without its ending.
        {{"--video", "hop.webm", "--frames", "3"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Video] = "hop.webm";
             o.videoFormat = VideoFormat::Webm;
             setSequence(o, 3, 0, 2);
         }},
        {{"--video", "-", "--video-format=gif", "--frames", "2", "--fps", "50"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Video] = "-";
             o.videoFormat = VideoFormat::Gif;
             o.fps = 50;
             setSequence(o, 2, 0, 1);
         }},
        {{"--video", "-", "--video-format=gif"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Video] = "-";
             o.videoFormat = VideoFormat::Gif;
         }},
        {{"--bmp", "a.bmp", "--", "--odd.pos"},
         [](RenderOptions& o) {
             o.outputs[OutputFormat::Bmp] = "a.bmp";
             o.positionFile = "--odd.pos";
         }},
    };
    for (const GoodLine& line : lines) {
        SCOPED_TRACE(testing::PrintToString(line.args));
        const CommandLine parsed = parseCommandLine(line.args);
        ASSERT_EQ(parsed.action, CommandLineAction::Render) << parsed.error;
        RenderOptions expected;
        line.expect(expected);
        EXPECT_EQ(describe(parsed.options), describe(expected));
    }
}

// The default is the fastest preset whose file and quality stay near medium's
// (tools/video-cost.sh); medium at 23 remains libx264's own default.
TEST(RenderCommandLine, AVideoGetsTheChosenPresetAndQualityUnlessTheyAreGiven) {
    const CommandLine parsed = parseCommandLine({"--frames", "2", "--video", "v.mp4"});
    ASSERT_EQ(parsed.action, CommandLineAction::Render) << parsed.error;
    EXPECT_EQ(parsed.options.videoPreset, "veryfast");
    EXPECT_EQ(parsed.options.videoCrf, 23);
    // The line break and its 25 blanks are part of the match, so wrapping the help differently
    // fails here even if the words stay the same.
    EXPECT_NE(usageText().find("slower, veryslow or\n                         placebo (default veryfast)"),
              std::string::npos);
    EXPECT_NE(usageText().find("lower gives larger files (default 23)"), std::string::npos);
    // Goes through the parser's own list of presets, so a name added there must be taken by the
    // parser too.
    for (const char* preset : kVideoPresets) {
        const CommandLine named =
            parseCommandLine({"--frames", "2", "--video", "v.mp4", "--preset", preset});
        // The parse error is added to the message, since a refused preset would otherwise show
        // only as a wrong name.
        EXPECT_EQ(named.options.videoPreset, preset) << named.error;
    }
}

// Neither option needs an output beside it, though a line that renders does.
TEST(RenderCommandLine, HelpAndVersionStopTheParse) {
    EXPECT_EQ(parseCommandLine({"--help"}).action, CommandLineAction::ShowHelp);
    // The parse ends at -h. The unknown --bogus after it is never reached and cannot turn the help
    // into a refusal.
    EXPECT_EQ(parseCommandLine({"--bmp", "a.bmp", "-h", "--bogus"}).action,
              CommandLineAction::ShowHelp);
    EXPECT_EQ(parseCommandLine({"--version"}).action, CommandLineAction::ShowVersion);
    // 16 is the highest control index, so finding it shows that the list of controls runs to its
    // end.
    EXPECT_NE(usageText().find("16  Light Blue value"), std::string::npos);
    EXPECT_NE(usageText().find("starts at medium"), std::string::npos)
        << "the help must say that the modeler's pictures are at another quality";
}

// The help's option tables under headings by purpose, in this order, each with
// its options; the exit statuses, the files and examples close it; no line is
// wider than 80.
TEST(RenderCommandLine, HelpIsGroupedByPurposeWithinEightyColumns) {
    // Cuts the help into sections at the headings and looks for each option inside its own
    // section. An option listed under the wrong heading fails even though the help does contain
    // it.
    const std::string help = usageText();
    // The line breaks around a heading keep the same word inside running text from matching. A
    // group without options only has its heading and its place checked.
    const struct {
        const char* heading;
        std::vector<const char*> options;
    } groups[] = {
        {"\nPose and camera:\n", {"--set INDEX=VALUE", "--set NAME=VALUE"}},
        {"\nPicture:\n", {"--size WxH", "--quality LEVEL", "--mode MODE"}},
        {"\nSequence:\n", {"--frames N", "--sweep INDEX=FROM:TO", "--sweep NAME=FROM:TO"}},
        {"\nOutputs (at least one):\n",
         {"--ray FILE", "--bmp FILE", "--png FILE", "--video FILE", "--fps N", "--preset NAME",
          "--crf N", "--values FILE", "--gltf FILE", "--pov FILE"}},
        {"\nAnimation:\n", {"--key FRAME=FILE", "--interpolate KIND"}},
        {"\nFarm:\n", {"--range FIRST:LAST", "--part I/P"}},
        {"\nOther:\n", {"-q, --quiet", "--strict", "-h, --help", "--version"}},
        {"\nExit status:\n", {}},
        {"\nFiles:\n", {}},
        {"\nExamples:\n", {}},
    };
    // The first heading must lie past position 0, so the help has to begin with some text of its
    // own.
    size_t previous = 0;
    for (size_t g = 0; g < std::size(groups); ++g) {
        const size_t at = help.find(groups[g].heading);
        ASSERT_NE(at, std::string::npos) << groups[g].heading;
        EXPECT_GT(at, previous) << groups[g].heading << " is out of order";
        // A section runs to the next heading, and the last one to the end of the help. If the next
        // heading is missing, find gives npos, substr stops at the end of the text and the
        // assertion in the following round reports it.
        const size_t next = g + 1 < std::size(groups) ? help.find(groups[g + 1].heading) : help.size();
        const std::string section = help.substr(at, next - at);
        // The option must start a line after two blanks and be followed by a blank. A mention in a
        // sentence or a longer option with the same beginning does not count.
        for (const char* option : groups[g].options)
            EXPECT_NE(section.find(std::string("\n  ") + option + " "), std::string::npos)
                << option << " under " << groups[g].heading;
        previous = at;
    }
    // The heading is known to be there, as the loop above asserted it, so find cannot return npos
    // here.
    const std::string examples = help.substr(help.find("\nExamples:\n"));
    size_t exampleCount = 0;
    // ++at steps past the start of the match; otherwise find would return the same example for
    // ever.
    for (size_t at = 0; (at = examples.find("\n  $ modeler-render ", at)) != std::string::npos; ++at)
        ++exampleCount;
    EXPECT_GE(exampleCount, 2u);
    EXPECT_LE(exampleCount, 3u);
    // Status 0 is checked with its text, 1 and 2 only for having a row.
    for (const char* status : {"\n  0  done\n", "\n  1  ", "\n  2  "})
        EXPECT_NE(help.find(status), std::string::npos) << status;

    // getline drops the line break, so the limit of 80 is for the text alone. size() counts bytes,
    // so a character outside ASCII would count more than once.
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
}

// A command line that must be refused and a piece of the message that tells the user why.
struct BadLine {
    std::vector<std::string> args;
    const char* problem;  // part of the message
};

TEST(RenderCommandLine, BadLinesAreRefusedNamingTheProblem) {
    const BadLine lines[] = {
        {{}, "nothing to write"},
        {{"pose.pos"}, "nothing to write"},
        {{"--ray", "a.ray", "--bogus"}, "unknown option --bogus"},
        {{"--ray", "a.ray", "-x"}, "unknown option -x"},
        {{"--ray"}, "--ray needs a value"},
        {{"--ray="}, "--ray needs a file name"},
        {{"--ray", "a.ray", "--quiet=yes"}, "--quiet takes no value"},
        {{"--ray", "a.ray", "--ray", "b.ray"}, "--ray is given twice"},
        {{"a.pos", "b.pos", "--ray", "a.ray"}, "more than one position file: a.pos and b.pos"},
        {{"--bmp", "a.bmp", "--size", "0x5"}, "at least 1"},
        {{"--bmp", "a.bmp", "--size", "340"}, "--size \"340\" is not WIDTHxHEIGHT"},
        {{"--bmp", "a.bmp", "--size", "34ox296"}, "is not WIDTHxHEIGHT"},
        {{"--bmp", "a.bmp", "--size", " 3x4"}, "is not WIDTHxHEIGHT"},
        {{"--bmp", "a.bmp", "--size", "99999999999x4"},
         "--size 99999999999x4: 99999999999 is too large (at most 2147483647)"},
        {{"--bmp", "a.bmp", "--size", "4x-99999999999"},
         "-99999999999 is too small (at least -2147483648)"},
        {{"--bmp", "a.bmp", "--size", "-3x4"}, "at least 1"},
        {{"--bmp", "a.bmp", "--quality", "best"}, "--quality \"best\" is not high, medium"},
        {{"--bmp", "a.bmp", "--mode", "Flat"}, "--mode \"Flat\" is not normal, flat or wireframe"},
        {{"--ray", "a.ray", "--set", "17=1"}, "control index 17 is outside 0..16"},
        {{"--ray", "a.ray", "--set", "-1=1"}, "control index -1 is outside 0..16"},
        {{"--ray", "a.ray", "--set", "x=1"}, "\"x\" is not a control index"},
        {{"--ray", "a.ray", "--set", "3"}, "--set \"3\" is not INDEX=VALUE"},
        {{"--ray", "a.ray", "--set", "3=1.5.2"}, "\"1.5.2\" is not a number"},
        {{"--ray", "a.ray", "--set", "3="}, "\"\" is not a number"},
        {{"--ray", "a.ray", "--set", "3=nan"}, "\"nan\" is not a number"},
        {{"--ray", "a.ray", "--set", "3=1e39"}, "\"1e39\" is not a number"},
        {{"--ray", "a.ray", "--frames", "0"}, "at least 1 frame"},
        {{"--ray", "a#.ray", "--frames", "many"}, "--frames \"many\" is not a whole number"},
        {{"--ray", "a#.ray", "--frames", "2147483648"},
         "--frames 2147483648 is too large (at most 2147483647)"},
        {{"--ray", "a.ray", "--frames", "2147483647"},
         "a sequence of 2147483647 frames needs a run of #"},
        {{"--ray", "a#.ray", "--frames", "5", "--range", "0:99999999999"},
         "--range 0:99999999999: 99999999999 is too large (at most 2147483647)"},
        {{"--ray", "a.ray", "--set", "99999999999=1"},
         "control index 99999999999 is outside 0..16"},
        {{"--ray", "a.ray", "--frames", "5"}, "needs a run of # in the file name"},
        {{"--ray", "a#.ray", "--bmp", "b.bmp", "--frames", "5"}, "--bmp b.bmp: a sequence"},
        {{"--ray", "out#/a.ray", "--frames", "5"}, "needs a run of # in the file name"},
        {{"--ray", "a.ray", "--range", "0:0"}, "--range needs --frames N"},
        {{"--ray", "a.ray", "--sweep", "11=0:100"}, "--sweep needs --frames N"},
        {{"--ray", "a#.ray", "--frames", "5", "--range", "3:5"}, "not within frames 0..4"},
        {{"--ray", "a#.ray", "--frames", "5", "--range", "3:2"}, "not within frames 0..4"},
        {{"--ray", "a#.ray", "--frames", "5", "--range", "-1:2"}, "not within frames 0..4"},
        {{"--ray", "a#.ray", "--frames", "5", "--range", "2"}, "is not FIRST:LAST"},
        {{"--ray", "a#.ray", "--frames", "5", "--sweep", "11=0"}, "is not INDEX=FROM:TO"},
        {{"--ray", "a#.ray", "--frames", "5", "--sweep", "11=0:inf"}, "finite numbers"},
        {{"--ray", "a#.ray", "--frames", "5", "--sweep", "20=0:1"}, "outside 0..16"},
        {{"--ray", "a#.ray", "--frames", "5", "--sweep", "11=0:1", "--sweep", "11=1:2"},
         "control 11 is swept twice"},
        {{"--bmp", "a.bmp", "--antialias", "0"},
         "--antialias 0: samples per side must be within 1..8"},
        {{"--bmp", "a.bmp", "--antialias", "9"},
         "--antialias 9: samples per side must be within 1..8"},
        {{"--bmp", "a.bmp", "--antialias", "-2"}, "must be within 1..8"},
        {{"--bmp", "a.bmp", "--antialias", "99999999999"},
         "--antialias 99999999999: samples per side must be within 1..8"},
        {{"--bmp", "a.bmp", "--antialias", "2.5"}, "--antialias \"2.5\" is not a whole number"},
        {{"--bmp", "a.bmp", "--antialias", "4x"}, "--antialias \"4x\" is not a whole number"},
        {{"--bmp", "a.bmp", "--antialias="}, "--antialias \"\" is not a whole number"},
        {{"--bmp", "a.bmp", "--antialias"}, "--antialias needs a value"},
        {{"--bmp", "a.bmp", "--antialias", "2", "--antialias", "2"}, "--antialias is given twice"},
        {{"--bmp", "a.bmp", "--jobs", "0"}, "--jobs 0: the processes must be within 1..128"},
        {{"--bmp", "a.bmp", "--jobs", "-3"}, "--jobs -3: the processes must be within 1..128"},
        {{"--bmp", "a.bmp", "--jobs", "129"}, "--jobs 129: the processes must be within 1..128"},
        {{"--bmp", "a.bmp", "--jobs", "99999999999"},
         "--jobs 99999999999: the processes must be within 1..128"},
        {{"--bmp", "a.bmp", "--jobs", "1.5"}, "--jobs \"1.5\" is not a whole number"},
        {{"--bmp", "a.bmp", "--jobs", "all"}, "--jobs \"all\" is not a whole number"},
        {{"--bmp", "a.bmp", "--jobs="}, "--jobs \"\" is not a whole number"},
        {{"--bmp", "a.bmp", "--jobs"}, "--jobs needs a value"},
        {{"--bmp", "a.bmp", "--jobs", "2", "--jobs", "2"}, "--jobs is given twice"},
        {{"--gltf"}, "--gltf needs a value"},
        {{"--gltf="}, "--gltf needs a file name"},
        {{"--gltf", "a.glb", "--gltf", "b.glb"}, "--gltf is given twice"},
        {{"--quality", "low"},
         "give --ray FILE, --bmp FILE, --png FILE, --pov FILE, --gltf FILE, --html FILE, "
         "--video FILE or --values FILE"},
        {{"--bmp", "-", "--frames", "5"},
         "--bmp -: standard output takes one file, not a sequence of 5 frames"},
        {{"--video", "v.mp4", "--crf", "52"},
         "--crf 52: the quality must be within 0..51 (0 is lossless, 51 the worst)"},
        {{"--video", "v.mp4", "--crf", "-1"}, "--crf -1: the quality must be within 0..51"},
        {{"--video", "v.mp4", "--crf", "22.5"}, "--crf \"22.5\" is not a whole number"},
        {{"--video", "v.mp4", "--crf", "99999999999"},
         "--crf 99999999999 is too large (at most 2147483647)"},
        {{"--video", "v.mp4", "--crf="}, "--crf \"\" is not a whole number"},
        {{"--video", "v.mp4", "--crf", "20", "--crf", "21"}, "--crf is given twice"},
        {{"--video", "v.mp4", "--preset", "Medium"},
         "--preset \"Medium\" is not ultrafast, superfast, veryfast, faster, fast, medium, "
         "slow, slower, veryslow or placebo"},
        {{"--video", "v.mp4", "--preset", "fastest"}, "--preset \"fastest\" is not ultrafast,"},
        {{"--video", "v.mp4", "--preset="}, "--preset \"\" is not ultrafast,"},
        {{"--bmp", "a.bmp", "--preset", "fast"}, "--preset needs --video FILE"},
        {{"--bmp", "a.bmp", "--crf", "20"}, "--crf needs --video FILE"},
        {{"--ray", "a#.ray", "--bmp", "-", "--frames", "2"}, "--bmp -: standard output"},
        {{"--png", "-", "--frames", "3"},
         "--png -: standard output takes one file, not a sequence of 3 frames"},
        {{"--png", "hop.png", "--frames", "3"},
         "--png hop.png: a sequence of 3 frames needs a run of #"},
        {{"--png="}, "--png needs a file name"},
        {{"--video", "v.mp4", "--video-format", "avi"},
         "--video-format \"avi\" is not mp4, webm or gif"},
        {{"--video", "-", "--video-format", "GIF"}, "--video-format \"GIF\" is not mp4, webm"},
        {{"--bmp", "a.bmp", "--video-format", "gif"}, "--video-format needs --video FILE"},
        {{"--video", "v", "--video-format", "gif", "--video-format", "gif"},
         "--video-format is given twice"},
        {{"--video", "v.avi"}, "--video v.avi: .avi is not a video format: name it .mp4, .webm"},
        {{"--video", "v.gif", "--frames", "3", "--fps", "50.5"},
         "--fps 50.5: a GIF shows at most 50 frames a second"},
        {{"--video", "v.webm", "--video-format", "mp4"},
         "--video v.webm is named as webm but --video-format says mp4"},
        {{"--video", "v.webm", "--frames", "2", "--preset", "fast"},
         "--preset sets the H.264 encoder of an MP4 video, not webm"},
        {{"--video", "-", "--video-format", "gif", "--crf", "20"},
         "--crf sets the H.264 encoder of an MP4 video, not gif"},
    };
    for (const BadLine& line : lines) {
        SCOPED_TRACE(testing::PrintToString(line.args));
        const CommandLine parsed = parseCommandLine(line.args);
        EXPECT_EQ(parsed.action, CommandLineAction::Refuse);
        EXPECT_NE(parsed.error.find(line.problem), std::string::npos) << parsed.error;
    }
}

// Compares whole messages, because the wording has to tell apart a number the camera cannot hold,
// one a control cannot hold and one that is not finite at all.
TEST(RenderCommandLine, NumbersAFloatCannotHoldAreRefusedForCameraValuesAndSweepEnds) {
    // A name with a # field, which a sequence of three frames needs. Without it the line would be
    // refused for its name.
    const std::string seq = "a#.ray";
    // The largest float is about 3.4028e38, so -3.5e38 lies just outside. 1e308 is still a finite
    // double and is named as too big for its target, while 1e999 goes past double too and gets the
    // message about finite numbers. Where both ends are too big, as in 1e308:-1e308, the message
    // names FROM.
    const struct {
        std::vector<std::string> args;
        const char* message;  // the whole message
    } lines[] = {
        {{"--ray", "a.ray", "--set", "dolly=1e300"},
         "--set dolly=1e300: \"1e300\" is not a number the camera can hold"},
        {{"--ray", "a.ray", "--set", "look-x=-3.5e38"},
         "--set look-x=-3.5e38: \"-3.5e38\" is not a number the camera can hold"},
        {{"--ray", "a.ray", "--set", "elevation=1e39"},
         "--set elevation=1e39: \"1e39\" is not a number the camera can hold"},
        {{"--ray", "a.ray", "--set", "3=1e39"},
         "--set 3=1e39: \"1e39\" is not a number a control can hold"},
        {{"--ray", seq, "--frames", "3", "--sweep", "15=1e308:-1e308"},
         "--sweep 15=1e308:-1e308: \"1e308\" is not a number a control can hold"},
        {{"--ray", seq, "--frames", "3", "--sweep", "15=0:-1e39"},
         "--sweep 15=0:-1e39: \"-1e39\" is not a number a control can hold"},
        {{"--ray", seq, "--frames", "3", "--sweep", "elevation=1e308:-1e308"},
         "--sweep elevation=1e308:-1e308: \"1e308\" is not a number the camera can hold"},
        {{"--ray", seq, "--frames", "3", "--sweep", "dolly=0:1e39"},
         "--sweep dolly=0:1e39: \"1e39\" is not a number the camera can hold"},
        {{"--ray", seq, "--frames", "3", "--sweep", "dolly=0:1:2"},
         "--sweep \"dolly=0:1:2\" is not INDEX=FROM:TO or NAME=FROM:TO"},
        {{"--ray", seq, "--frames", "3", "--sweep", "dolly=0:1e999"},
         "--sweep dolly=0:1e999: FROM and TO must be finite numbers"},
        {{"--ray", seq, "--frames", "3", "--sweep", "dolly=nan:1"},
         "--sweep dolly=nan:1: FROM and TO must be finite numbers"},
    };
    // The option and its argument appear in the message as they were typed, so the arguments and
    // the message of a row have to be changed together.
    for (const auto& line : lines) {
        SCOPED_TRACE(testing::PrintToString(line.args));
        const CommandLine parsed = parseCommandLine(line.args);
        EXPECT_EQ(parsed.action, CommandLineAction::Refuse);
        // Equality and not a search: an extra word fails here.
        EXPECT_EQ(parsed.error, line.message);
    }
}

TEST(RenderCommandLine, CameraValuesAndSweepEndsAFloatHoldsAreTakenAsTheyAre) {
    // Kept as given, not rounded to a float: the frames between sweep ends and
    // the camera's radians stay what they were before such numbers were checked.
    const CommandLine set = parseCommandLine({"--ray", "a.ray", "--set", "dolly=-3.4e38"});
    ASSERT_EQ(set.action, CommandLineAction::Render) << set.error;
    ASSERT_EQ(set.options.settings.size(), 1u);
    // Compared exactly: a value rounded to float on the way would be a slightly different double.
    // A control's --set value does go through float, as 11=0.1 shows above.
    EXPECT_EQ(set.options.settings[0].value, -3.4e38);

    const CommandLine sweep =
        parseCommandLine({"--ray", "a#.ray", "--frames", "3", "--sweep", "15=-3.4e38:1e-50"});
    ASSERT_EQ(sweep.action, CommandLineAction::Render) << sweep.error;
    ASSERT_EQ(sweep.options.sweeps.size(), 1u);
    EXPECT_EQ(sweep.options.sweeps[0].from, -3.4e38);
    // It is still 1e-50, so the range check does not store its float form.
    EXPECT_EQ(sweep.options.sweeps[0].to, 1e-50);

    // Everyday numbers matter as well: 0.1 as a float would come back as about 0.10000000149, and
    // the frames between the ends would shift with it.
    const CommandLine tenth = parseCommandLine({"--ray", "a#.ray", "--frames", "3", "--sweep", "4=0.1:0.3"});
    ASSERT_EQ(tenth.action, CommandLineAction::Render) << tenth.error;
    EXPECT_EQ(tenth.options.sweeps[0].from, 0.1);
    EXPECT_EQ(tenth.options.sweeps[0].to, 0.3);
}

// Checks the two functions together, so that the question whether a name has a number field agrees
// with what frameFileName puts there.
TEST(FrameNames, TheLastRunOfHashesInTheFileNameTakesTheNumber) {
    // The run's length is the least number of digits, filled up with zeros: #### makes 42 into
    // 0042, and # leaves 123 whole. In a##b###.bmp the first run stays as it is and the last turns
    // 7 into 007.
    const struct {
        const char* path;
        int frame;
        const char* name;
        bool hasField;
    } cases[] = {
        {"hop-####.ray", 0, "hop-0000.ray", true},
        {"hop-####.ray", 42, "hop-0042.ray", true},
        {"hop-#.ray", 123, "hop-123.ray", true},        // wider numbers are written in full
        {"a##b###.bmp", 7, "a##b007.bmp", true},        // the last run only
        {"out#/f-##.bmp", 3, "out#/f-03.bmp", true},    // not in a folder name
        {"out#/frame.bmp", 3, "out#/frame.bmp", false}, // no field: unchanged
        {"#", 5, "5", true},
    };
    // Both calls take the same path. For out#/frame.bmp the name comes back unchanged and the
    // field is reported as missing, which is how the parser can ask for a # in a sequence.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(frameFileName(c.path, c.frame), c.name);
        EXPECT_EQ(hasFrameNumberField(c.path), c.hasField);
    }
}

TEST(FrameSchedule, SweepsRunFromFromToToAndOverrideTheBase) {
    const ControlSweep hop{Animation, 0, 100};
    const ControlSweep fine{LightRed, -7.313, 6.949};
    EXPECT_EQ(sweepValue(hop, 101, 0), 0);
    EXPECT_EQ(sweepValue(hop, 101, 37), 37);
    EXPECT_EQ(sweepValue(hop, 101, 100), 100);
    EXPECT_EQ(sweepValue(hop, 1, 0), 0);
    EXPECT_EQ(sweepValue(fine, 3, 2), 6.949);  // exactly TO, which FROM + (TO - FROM) misses
    EXPECT_NEAR(sweepValue(fine, 3, 1), -0.182, 1e-12);

    const LampControlValues initial = initialControlValues();
    EXPECT_EQ(initial[Height], 1);
    EXPECT_EQ(initial[LampPitchControl], 45);
    EXPECT_EQ(initial[LightBlue], 5);
    SceneSchedule schedule;
    std::copy(initial.begin(), initial.end(), schedule.base.begin());
    schedule.base[Animation] = 60;
    schedule.sweeps = {hop, fine};
    schedule.frameCount = 5;
    const LampControlValues at = controlsOf(sceneValuesAtFrame(schedule, 1));
    EXPECT_EQ(at[Animation], 25);
    EXPECT_DOUBLE_EQ(at[LightRed], -7.313 + 14.262 / 4);
    EXPECT_EQ(at[LampPitchControl], 45);
}

} // namespace
