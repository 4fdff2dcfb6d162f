// The output table as the command line, the same-file check, --help and the
// documentation's table see it: for every output, its option, how it names a
// sequence's files, whether standard output may take it, whether it is kept
// from a terminal and what a frame must give it.
#include "render/cli/frame_check.h"
#include "render/cli/output_names.h"
#include "render/cli/output_table.h"
#include "render/cli/render_options.h"
#include "render/cli/usage_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ExpectedOutput {
    const char* option;
    OutputNaming naming;
    bool standardOutput;
    bool binary;
    FrameNeed need;
};

// What the documentation promises of each output, in the order the outputs are
// checked and named in messages.
const ExpectedOutput kExpected[] = {
    {"--ray", OutputNaming::PerFrame, true, false, FrameNeed::RayScene},
    {"--bmp", OutputNaming::PerFrame, true, true, FrameNeed::Picture},
    {"--png", OutputNaming::PerFrame, true, true, FrameNeed::Picture},
    {"--pov", OutputNaming::PerFrame, true, false, FrameNeed::Capture},
    {"--gltf", OutputNaming::AnimatedUnlessNumbered, true, true, FrameNeed::Capture},
    {"--html", OutputNaming::AnimatedUnlessNumbered, true, true, FrameNeed::Capture},
    {"--video", OutputNaming::OneFile, true, true, FrameNeed::Picture},
    {"--values", OutputNaming::OneFile, true, false, FrameNeed::Values},
};

CommandLine parse(std::vector<std::string> args) { return parseCommandLine(args); }

TEST(OutputTable, EveryRowAsTheDocumentationPromises) {
    const std::vector<OutputKind>& table = outputTable();
    ASSERT_EQ(table.size(), std::size(kExpected));
    for (size_t i = 0; i < table.size(); ++i) {
        const ExpectedOutput& expected = kExpected[i];
        const OutputKind& row = table[i];
        SCOPED_TRACE(expected.option);
        EXPECT_STREQ(row.option, expected.option);
        EXPECT_EQ(row.naming, expected.naming);
        EXPECT_EQ(row.standardOutput, expected.standardOutput);
        EXPECT_EQ(row.binary, expected.binary);
        EXPECT_EQ(row.need, expected.need);
        EXPECT_EQ(&outputKind(row.format), &row);
        EXPECT_EQ(findOutputKind(row.option), &row);
    }
    EXPECT_EQ(findOutputKind("--size"), nullptr);
}

// Each row's option on the command line, alone, to standard output and in a
// sequence, as its naming and standard-output columns allow.
TEST(OutputTable, CommandLineTakesEachOutputAsItsRowSays) {
    for (const OutputKind& row : outputTable()) {
        const std::string option = row.option;
        SCOPED_TRACE(option);
        const CommandLine alone = parse({option, "out"});
        ASSERT_EQ(alone.action, CommandLineAction::Render) << alone.error;
        EXPECT_EQ(outputPath(alone.options, row.format), "out");
        EXPECT_EQ(alone.options.outputs.size(), 1u);
        EXPECT_EQ(parse({option, "-"}).action == CommandLineAction::Render, row.standardOutput);

        // A sequence: one file for the run only where the row allows it.
        const bool oneFileAllowed = row.naming != OutputNaming::PerFrame;
        const CommandLine plain = parse({"--frames", "3", option, "plain"});
        EXPECT_EQ(plain.action == CommandLineAction::Render, oneFileAllowed) << plain.error;
        EXPECT_EQ(parse({"--frames", "3", option, "-"}).action == CommandLineAction::Render,
                  oneFileAllowed && row.standardOutput);
        const CommandLine numbered = parse({"--frames", "3", option, "f-#"});
        ASSERT_EQ(numbered.action, CommandLineAction::Render) << numbered.error;
        EXPECT_EQ(isNumberedOutput(numbered.options, row, "f-#"),
                  row.naming != OutputNaming::OneFile);

        // The same-file check sees it with its terminal and one-file columns.
        const std::vector<OutputPath> paths = outputPaths(numbered.options);
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0].option, option);
        EXPECT_EQ(paths[0].binary, row.binary);
        EXPECT_EQ(paths[0].wholeRun, row.naming == OutputNaming::OneFile);
    }
}

// Only an output that needs a draw has its frames checked for numbers a float
// cannot hold; the values file writes the frame's own numbers.
TEST(OutputTable, OnlyDrawnOutputsNeedDrawableFrames) {
    for (const OutputKind& row : outputTable()) {
        SCOPED_TRACE(row.option);
        const CommandLine line = parse({row.option, "out"});
        ASSERT_EQ(line.action, CommandLineAction::Render) << line.error;
        SceneSchedule schedule;
        schedule.base = {};
        schedule.base[Height] = 1e38;  // drawn, it overflows a float
        std::string error;
        EXPECT_EQ(framesAreDrawable(line.options, schedule, error), row.need == FrameNeed::Values)
            << error;
    }
}

// --help lists every output in the table's order, in the options' column, and
// the refusal of a line without outputs names them all.
TEST(OutputTable, HelpAndRefusalListEveryOutput) {
    const std::string help = usageText();
    size_t previous = 0;
    std::string choices;
    for (const OutputKind& row : outputTable()) {
        const std::string line = "\n  " + std::string(row.option) + " FILE ";
        const size_t at = help.find(line);
        ASSERT_NE(at, std::string::npos) << row.option;
        EXPECT_GT(at, previous) << row.option << " is out of the table's order";
        // The row's text starts in the text column, after two blanks and the option.
        const std::string firstLine = row.help.substr(0, row.help.find('\n')) + "\n";
        EXPECT_EQ(help.substr(at + 26, firstLine.size()), firstLine) << row.option;
        previous = at;
        choices += std::string(choices.empty() ? "" : " ") + row.option + " FILE";
    }
    const CommandLine none = parse({"--size", "10x10"});
    EXPECT_EQ(none.action, CommandLineAction::Refuse);
    std::string named = none.error;
    for (const std::string punctuation : {",", " or"})
        for (size_t at; (at = named.find(punctuation)) != std::string::npos;)
            named.erase(at, punctuation.size());
    EXPECT_EQ(named, "nothing to write: give " + choices);
}

// The cells of the documentation's outputs table, one line a row.
std::vector<std::string> cellsOf(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream row(line);
    std::string cell;
    std::getline(row, cell, '|');  // before the first bar
    while (std::getline(row, cell, '|')) {
        const size_t first = cell.find_first_not_of(' ');
        const size_t last = cell.find_last_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
    }
    return cells;
}

const char* namingText(OutputNaming naming) {
    switch (naming) {
    case OutputNaming::PerFrame:
        return "a file a frame";
    case OutputNaming::OneFile:
        return "one file";
    case OutputNaming::AnimatedUnlessNumbered:
        return "one animated file, or with `#` a file a frame";
    }
    return "";
}

const char* needText(FrameNeed need) {
    switch (need) {
    case FrameNeed::Values:
        return "nothing drawn: the values";
    case FrameNeed::Picture:
        return "the picture";
    case FrameNeed::RayScene:
        return "the ray scene draw";
    case FrameNeed::Capture:
        return "the captured scene";
    }
    return "";
}

// docs/modeler-render.md's outputs table holds one row for each output, in the
// table's order, with the same columns.
TEST(OutputTable, DocumentationTableHasEveryRow) {
    const char* source = std::getenv("MODELER_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "MODELER_SOURCE_DIR names the source tree";
    std::ifstream page(std::string(source) + "/docs/modeler-render.md");
    ASSERT_TRUE(page) << "docs/modeler-render.md";
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(page, line);)
        if (line.rfind("| `--", 0) == 0 && line.find(" FILE` |") != std::string::npos &&
            cellsOf(line).size() == 5)
            rows.push_back(cellsOf(line));
    ASSERT_EQ(rows.size(), outputTable().size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const OutputKind& row = outputTable()[i];
        SCOPED_TRACE(row.option);
        EXPECT_EQ(rows[i][0], "`" + std::string(row.option) + " FILE`");
        EXPECT_EQ(rows[i][2], namingText(row.naming));
        EXPECT_EQ(rows[i][3], std::string(row.standardOutput ? "yes" : "no") +
                                  (row.binary ? ", not a terminal" : ""));
        EXPECT_EQ(rows[i][4], needText(row.need));
    }
}

}  // namespace
