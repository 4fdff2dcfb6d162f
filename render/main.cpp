// modeler-render: the lamp scene's pictures, video and scene files without a display.
#include "render/cli/render_options.h"
#include "render/cli/usage_text.h"
#include "render/run/render_sequence.h"
#include "render/run/run_files.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int refuse(const std::string& problem) {
    std::fprintf(stderr, "modeler-render: %s\nTry 'modeler-render --help'.\n", problem.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    const CommandLine commandLine = parseCommandLine(args);
    switch (commandLine.action) {
    case CommandLineAction::ShowHelp:
        std::fputs(usageText().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineAction::ShowVersion:
        std::printf("modeler-render %s\n", MODELER_VERSION);
        return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandLineAction::Refuse:
        return refuse(commandLine.error);
    case CommandLineAction::Render:
        break;
    }
    std::string clash;
    if (!checkRunFiles(commandLine.options, clash))
        return refuse(clash);
    return renderSequence(commandLine.options);
}
