// The modeler's own command line: --help and --version; any other argument is refused.
#pragma once

#include <string>
#include <vector>

std::string modelerUsageText();

// What the command line asks before any window opens: start the program, or
// exit with a status after the text it printed (the help, the version or the refusal).
struct ModelerCommandLine {
    bool start = true;
    int status = 0;
    std::string output;  // for standard output
    std::string error;   // for standard error
};

ModelerCommandLine readModelerCommandLine(const std::vector<std::string>& args, const std::string& version);
