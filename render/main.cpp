// modeler-render: the lamp scene's ray scene files and pictures without a display.
#include "render/render_options.h"
#include "render/render_sequence.h"
#include "render/usage_text.h"

#include <cstdio>
#include <string>
#include <vector>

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
        std::fprintf(stderr, "modeler-render: %s\nTry 'modeler-render --help'.\n",
                     commandLine.error.c_str());
        return 2;
    case CommandLineAction::Render:
        break;
    }
    return renderSequence(commandLine.options);
}
