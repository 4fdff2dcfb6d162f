// Command-line parsing: one handler per option, then the checks that need the
// whole command line (outputs, frames, range, names).
#include "render/cli/render_options.h"

#include "common/safe_file_writer.h"
#include "render/cli/animation_options.h"
#include "render/cli/argument_numbers.h"
#include "render/cli/output_names.h"
#include "render/cli/video_options.h"
#include "render/sequence/frame_names.h"

#include <set>

namespace {

struct Parser {
    RenderOptions options;
    std::string error;
    std::set<std::string> given;  // options that may appear once
    bool rangeGiven = false;
    VideoOptionsGiven video;
};

// Returns false every time, so that a caller can record its message and fail in one return
// statement or on the right of an ||.
bool refuse(Parser& parser, const std::string& message) {
    parser.error = message;
    return false;
}

std::string inQuotes(const std::string& text) { return "\"" + text + "\""; }

// Splits "left<separator>right" at the first separator; false when there is none.
bool splitAt(const std::string& text, char separator, std::string& left, std::string& right) {
    const size_t at = text.find(separator);
    // left and right stay untouched here; takeOption relies on that to keep the whole argument as
    // the name when it holds no '='.
    if (at == std::string::npos)
        return false;
    // left is written before the second half is read, so text must not be the same string as left.
    left = text.substr(0, at);
    right = text.substr(at + 1);
    return true;
}

bool takeOutput(Parser& parser, const OutputKind& kind, const std::string& value) {
    // "--bmp=" arrives here with an empty value. Refusing it lets an empty result of outputPath
    // mean that the output was not asked for.
    if (value.empty())
        return refuse(parser, std::string(kind.option) + " needs a file name");
    parser.options.outputs[kind.format] = value;
    return true;
}

bool takeSize(Parser& parser, const std::string& value) {
    int w = 0, h = 0;
    std::string reason;
    if (!readIntegerPair(value, 'x', "WIDTHxHEIGHT in pixels", w, h, reason))
        return refuse(parser, "--size " + reason);
    if (w < 1 || h < 1)
        return refuse(parser, "--size " + value + ": width and height must be at least 1");
    parser.options.width = w;
    parser.options.height = h;
    return true;
}

// A row of the small name tables below. pickNamed deduces the value type and the row count from
// the array, so a new row needs no count changed.
template <typename Value> struct NamedValue {
    const char* name;
    Value value;
};

// The value named text in the table; false when the table has no such name.
template <typename Value, size_t Count>
bool pickNamed(const NamedValue<Value> (&table)[Count], const std::string& text, Value& value) {
    for (const NamedValue<Value>& entry : table)
        if (text == entry.name) {
            value = entry.value;
            return true;
        }
    return false;
}

// takeQuality's message spells these names out, so a new row needs its name added there too.
const NamedValue<RenderQuality> kQualities[] = {{"high", RenderQuality::High},
                                                {"medium", RenderQuality::Medium},
                                                {"low", RenderQuality::Low},
                                                {"poor", RenderQuality::Poor}};

// As with the qualities, the refusal in takeMode lists the names by hand.
const NamedValue<DrawMode> kModes[] = {{"normal", DrawMode::Normal},
                                       {"flat", DrawMode::FlatShaded},
                                       {"wireframe", DrawMode::Wireframe}};

bool takeQuality(Parser& parser, const std::string& value) {
    // The refusal is built only when no name matched, and its false becomes the result.
    return pickNamed(kQualities, value, parser.options.quality) ||
           refuse(parser, "--quality " + inQuotes(value) + " is not high, medium, low or poor");
}

bool takeMode(Parser& parser, const std::string& value) {
    return pickNamed(kModes, value, parser.options.mode) ||
           refuse(parser, "--mode " + inQuotes(value) + " is not normal, flat or wireframe");
}

bool takeAntialias(Parser& parser, const std::string& value) {
    int samples = 0;
    // Text such as "4x" is refused here as no whole number. A whole number too big for int passes
    // this test, fails readInteger below and gets the range message, which is more use than the
    // limits of int.
    if (!isWholeNumber(value))
        return refuse(parser, "--antialias " + integerRefusal(value));
    if (!readInteger(value, samples) || samples < kFewestSamples || samples > kMostSamples)
        return refuse(parser, "--antialias " + value + ": samples per side must be within " +
                                  std::to_string(kFewestSamples) + ".." +
                                  std::to_string(kMostSamples));
    parser.options.antialias = samples;
    return true;
}

bool takeJobs(Parser& parser, const std::string& value) {
    int jobs = 0;
    if (!isWholeNumber(value))
        return refuse(parser, "--jobs " + integerRefusal(value));
    if (!readInteger(value, jobs) || jobs < 1 || jobs > kMostJobs)
        return refuse(parser, "--jobs " + value + ": the processes must be within 1.." +
                                  std::to_string(kMostJobs));
    parser.options.jobs = jobs;
    return true;
}

// A control index or a camera value's name, for option's argument.
bool readValueIndex(Parser& parser, const std::string& option, const std::string& argument,
                    const std::string& text, int& index) {
    std::string reason;
    return readValueId(text, index, reason) ||
           refuse(parser, option + " " + argument + ": " + reason);
}

// The value id cannot be number, given in option's argument.
bool refuseUnheld(Parser& parser, const std::string& option, const std::string& argument,
                  const std::string& number, int id) {
    return refuse(parser, option + " " + argument + ": " + inQuotes(number) + " is not a number " +
                              valueHolder(id) + " can hold");
}

bool takeSet(Parser& parser, const std::string& value) {
    std::string index, number;
    if (!splitAt(value, '=', index, number))
        return refuse(parser, "--set " + inQuotes(value) + " is not INDEX=VALUE or NAME=VALUE");
    ControlSetting setting{};
    // The index comes first because the number is read for that value: "look-x=1.5" must be known
    // to mean look-x before 1.5 can be judged.
    if (!readValueIndex(parser, "--set", value, index, setting.index))
        return false;
    if (!readSetNumber(setting.index, number, setting.value))
        return refuseUnheld(parser, "--set", value, number, setting.index);
    // Settings are appended in command-line order; a second one for the same index is added, not
    // merged with the first.
    parser.options.settings.push_back(setting);
    return true;
}

bool takeFrames(Parser& parser, const std::string& value) {
    int count = 0;
    if (!readInteger(value, count))
        return refuse(parser, "--frames " + integerRefusal(value));
    if (count < 1)
        return refuse(parser, "--frames " + value + ": a sequence has at least 1 frame");
    // The frame range is left alone here, since --range may stand before or after --frames;
    // checkFrames settles it.
    parser.options.sequence = true;
    parser.options.frameCount = count;
    return true;
}

bool takeRange(Parser& parser, const std::string& value) {
    int f = 0, l = 0;
    std::string reason;
    if (!readIntegerPair(value, ':', "FIRST:LAST (frame numbers)", f, l, reason))
        return refuse(parser, "--range " + reason);
    parser.options.firstFrame = f;
    parser.options.lastFrame = l;
    parser.rangeGiven = true;
    return true;
}

bool takeSweep(Parser& parser, const std::string& value) {
    std::string index, span, from, to;
    // "3=10:20" gives index "3", from "10" and to "20". A second ':' stays in the last piece, so
    // "3=1:2:3" leaves "2:3" there and is refused for its form.
    if (!splitAt(value, '=', index, span) || !splitAt(span, ':', from, to) ||
        to.find(':') != std::string::npos)
        return refuse(parser,
                      "--sweep " + inQuotes(value) + " is not INDEX=FROM:TO or NAME=FROM:TO");
    ControlSweep sweep{};
    if (!readValueIndex(parser, "--sweep", value, index, sweep.index))
        return false;
    // Both ends must first be finite numbers of any kind, so "abc" gets this message. The reads
    // below then refuse a finite number that the swept value itself cannot hold.
    for (const std::string* end : {&from, &to}) {
        double unused = 0;
        if (!readNumber(*end, unused))
            return refuse(parser, "--sweep " + value + ": FROM and TO must be finite numbers");
    }
    if (!readSweepNumber(sweep.index, from, sweep.from))
        return refuseUnheld(parser, "--sweep", value, from, sweep.index);
    if (!readSweepNumber(sweep.index, to, sweep.to))
        return refuseUnheld(parser, "--sweep", value, to, sweep.index);
    // Compares the index that was read, not the text typed. Unlike --set, a second sweep of the
    // same value is an error.
    for (const ControlSweep& earlier : parser.options.sweeps)
        if (earlier.index == sweep.index)
            return refuse(parser, "--sweep " + value + ": " +
                                      (isCameraValueId(sweep.index) ? index : "control " + index) +
                                      " is swept twice");
    parser.options.sweeps.push_back(sweep);
    return true;
}

// The unused value parameter gives flags the same signature as the other handlers, which the
// option table requires.
bool takeQuiet(Parser& parser, const std::string&) {
    parser.options.quiet = true;
    return true;
}

bool takeStrict(Parser& parser, const std::string&) {
    parser.options.strict = true;
    return true;
}

// The animation options' own readers, reporting through the parser.
template <bool (*take)(RenderOptions&, const std::string&, std::string&)>
bool takeAnimationOption(Parser& parser, const std::string& value) {
    return take(parser.options, value, parser.error);
}

// The video options' own readers, reporting through the parser.
bool takeVideoFormat(Parser& parser, const std::string& value) {
    return takeVideoFormatOption(parser.video, value, parser.error);
}

bool takePreset(Parser& parser, const std::string& value) {
    parser.video.preset = true;
    return takePresetOption(parser.options, value, parser.error);
}

bool takeCrf(Parser& parser, const std::string& value) {
    parser.video.crf = true;
    return takeCrfOption(parser.options, value, parser.error);
}

bool takeFps(Parser& parser, const std::string& value) {
    parser.video.fpsText = value;
    return takeFpsOption(parser.options, value, parser.error);
}

using Handler = bool (*)(Parser&, const std::string&);

// One option as the parser sees it. The output pointer defaults to null, so the rows below leave
// it out; findOption sets it in the rows it makes for outputs.
struct OptionEntry {
    const char* name;
    bool takesValue;
    bool repeatable;
    Handler handler;  // null for --help and --version, and for an output's option
    const OutputKind* output = nullptr;  // the output the option names, from the output table
};

// The options but the outputs', which come from the output table.
const OptionEntry kOptions[] = {
    {"--size", true, false, takeSize},       {"--quality", true, false, takeQuality},
    {"--mode", true, false, takeMode},       {"--set", true, true, takeSet},
    {"--antialias", true, false, takeAntialias},
    {"--frames", true, false, takeFrames},   {"--range", true, false, takeRange},
    {"--sweep", true, true, takeSweep},      {"--quiet", false, false, takeQuiet},
    {"--help", false, false, nullptr},       {"--version", false, false, nullptr},
    {"--key", true, true, takeAnimationOption<takeKeyOption>},
    {"--interpolate", true, false, takeAnimationOption<takeInterpolateOption>},
    {"--fps", true, false, takeFps},
    {"--preset", true, false, takePreset},
    {"--crf", true, false, takeCrf},
    {"--part", true, false, takeAnimationOption<takePartOption>},
    {"--strict", false, false, takeStrict},
    {"--video-format", true, false, takeVideoFormat},
    {"--jobs", true, false, takeJobs},
};

// The option named name (or its short form); false when there is none.
bool findOption(const std::string& name, OptionEntry& found) {
    // Short forms become long ones before the look-up, so "-q --quiet" counts as the same option
    // given twice.
    const std::string longName = name == "-h" ? "--help" : name == "-q" ? "--quiet" : name;
    if (const OutputKind* output = findOutputKind(longName)) {
        // An output's row is made on the spot: it takes a value, may appear once and has no
        // handler. Its pointers lead into the static output table, so they outlive the copy.
        found = {output->option, true, false, nullptr, output};
        return true;
    }
    for (const OptionEntry& entry : kOptions)
        if (longName == entry.name) {
            found = entry;
            return true;
        }
    return false;
}

bool checkFrames(Parser& parser) {
    RenderOptions& o = parser.options;
    // A pose has no frames to choose from or sweep over. When both options were given, the message
    // names only --range.
    if (!o.sequence && (parser.rangeGiven || !o.sweeps.empty()))
        return refuse(parser, std::string(parser.rangeGiven ? "--range" : "--sweep") +
                                  " needs --frames N");
    if (!o.sequence)
        return true;
    // Without --range the whole sequence is written: --frames 10 gives frames 0 to 9.
    if (!parser.rangeGiven) {
        o.firstFrame = 0;
        o.lastFrame = o.frameCount - 1;
    }
    // Both ends are included, so with 10 frames "9:9" passes and "0:10" does not. A negative LAST
    // needs no test of its own: it is below any FIRST that is at least 0.
    if (o.firstFrame < 0 || o.firstFrame > o.lastFrame || o.lastFrame >= o.frameCount)
        return refuse(parser, "--range " + std::to_string(o.firstFrame) + ":" +
                                  std::to_string(o.lastFrame) + " is not within frames 0.." +
                                  std::to_string(o.frameCount - 1) + " with FIRST <= LAST");
    return true;
}

// "--ray FILE, ... or --values FILE": every output of the table.
std::string outputChoices() {
    std::string text;
    const std::vector<OutputKind>& table = outputTable();
    // The first row gets no separator, the last gets " or " and those between get a comma. The
    // test for the first row comes first, so a table of one row would read without "or".
    for (size_t i = 0; i < table.size(); ++i)
        text += std::string(i == 0 ? "" : i + 1 == table.size() ? " or " : ", ") +
                table[i].option + " FILE";
    return text;
}

// Each frame of a sequence needs a name of its own; standard output takes one
// file. An output that may be one file is one for all frames. (That no two
// outputs reach one file is checked against the file system.)
bool checkNames(Parser& parser) {
    const RenderOptions& o = parser.options;
    // Counts the frames of the sequence, not of the range: --frames 10 --range 3:3 writes one
    // frame but still needs a '#' in the name. A sequence of one frame does not.
    const bool manyFrames = o.sequence && o.frameCount > 1;
    for (const auto& [format, path] : o.outputs) {
        const OutputKind& kind = outputKind(format);
        const std::string option = kind.option;
        if (path == kStandardOutputName && !kind.standardOutput)
            return refuse(parser, option + " -: it cannot be written to standard output");
        // An output that may be one file is that, or numbered by its own name.
        if (!manyFrames || kind.naming != OutputNaming::PerFrame)
            continue;
        const std::string frames = "a sequence of " + std::to_string(o.frameCount) + " frames";
        // Tested before the '#' rule, since "-" holds no '#' and would otherwise be refused as a
        // file name without a frame number.
        if (path == kStandardOutputName)
            return refuse(parser, option + " -: standard output takes one file, not " + frames);
        if (!hasFrameNumberField(path))
            return refuse(parser, option + " " + path + ": " + frames +
                                      " needs a run of # in the file name for the frame number");
    }
    return true;
}

// The checks that need the whole command line.
bool checkWhole(Parser& parser) {
    RenderOptions& o = parser.options;
    if (o.outputs.empty())
        return refuse(parser, "nothing to write: give " + outputChoices());
    return settleKeyedFrames(o, parser.given.count("--frames") > 0, parser.error) &&
           checkFrames(parser) &&
           checkAnimation(o, parser.rangeGiven, parser.given.count("--fps") > 0,
                          parser.given.count("--interpolate") > 0,
                          parser.error) &&
           checkNames(parser) && checkVideoOptions(o, parser.video, parser.error);
}

// One argument that starts with "--" or is a short option; next is the argument after it.
bool takeOption(Parser& parser, const std::string& argument, const std::string* next,
                bool& usedNext, CommandLineAction& action) {
    std::string name = argument, value;
    // Only an argument with "--" can carry its value after '='. "--set=3=0.5" splits at the first
    // '=' into "--set" and "3=0.5", while "-q=1" stays whole and is an unknown option.
    const bool inlineValue = argument.rfind("--", 0) == 0 && splitAt(argument, '=', name, value);
    OptionEntry found{};
    if (!findOption(name, found))
        return refuse(parser, "unknown option " + name);
    const OptionEntry* entry = &found;
    // The '=' alone counts, so "--quiet=" is refused too, although its value is empty.
    if (!entry->takesValue && inlineValue)
        return refuse(parser, name + " takes no value");
    if (entry->takesValue && !inlineValue) {
        if (!next)
            return refuse(parser, name + " needs a value");
        // The next argument is taken whatever it starts with. That lets "--bmp -" name standard
        // output, and it makes "--size --quiet" fail in takeSize as a malformed size.
        value = *next;
        usedNext = true;
    }
    // insert reports false for a name already in the set. Repeatable options skip the insert, so
    // looking them up in the set would find nothing.
    if (!entry->repeatable && !parser.given.insert(entry->name).second)
        return refuse(parser, std::string(entry->name) + " is given twice");
    // Must come before the test for a null handler: an output's row has none either and would be
    // taken for --version.
    if (entry->output)
        return takeOutput(parser, *entry->output, value);
    if (!entry->handler) {
        action = std::string(entry->name) == "--help" ? CommandLineAction::ShowHelp
                                                      : CommandLineAction::ShowVersion;
        return true;
    }
    return entry->handler(parser, value);
}

bool takePositionFile(Parser& parser, const std::string& argument) {
    // An empty positionFile means that none was given yet, which is why an empty argument is
    // refused below.
    if (!parser.options.positionFile.empty())
        return refuse(parser, "more than one position file: " + parser.options.positionFile +
                                  " and " + argument);
    if (argument.empty())
        return refuse(parser, "an empty position file name");
    parser.options.positionFile = argument;
    return true;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    Parser parser;
    CommandLine result;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& argument = args[i];
        // A lone "-" and an empty argument are too short to be options and go to takePositionFile.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
        // Only the first "--" is dropped. After it every argument is a position file, so "--
        // -pose" names a file that starts with a dash.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!isOption) {
            if (!takePositionFile(parser, argument)) {
                result.error = parser.error;
                return result;
            }
            continue;
        }
        bool usedNext = false;
        CommandLineAction action = CommandLineAction::Render;
        // Null at the last argument, which is how takeOption knows that a value is missing.
        const std::string* next = i + 1 < args.size() ? &args[i + 1] : nullptr;
        if (!takeOption(parser, argument, next, usedNext, action)) {
            result.error = parser.error;
            return result;
        }
        // Help and version end the parse at once: later arguments are not looked at and checkWhole
        // does not run, so "--help" works with no output named. An error in an earlier argument
        // still comes first.
        if (action != CommandLineAction::Render) {
            result.action = action;
            return result;
        }
        if (usedNext)
            ++i;
    }
    if (!checkWhole(parser)) {
        result.error = parser.error;
        return result;
    }
    result.action = CommandLineAction::Render;
    // The options are copied only after every check has passed; a result with an error does not
    // carry the half-filled ones.
    result.options = parser.options;
    return result;
}
