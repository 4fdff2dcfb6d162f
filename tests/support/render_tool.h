// Test support: runs the built modeler-render as a child process with no X
// display in its environment, and collects its exit status and what it wrote.
// Test binaries that use it link modeler_e2e_support and define
// MODELER_RENDER_EXECUTABLE.
#pragma once

#include "e2e/program_process.h"
#include "support/test_files.h"

#include <string>
#include <vector>

struct RenderRun {
    int status = -1;     // exit status; -1 when it could not start or did not end in time
    std::string output;  // what it wrote on standard output
    std::string errors;  // what it wrote on standard error
};

// Runs the program argv in workDir, DISPLAY and WAYLAND_DISPLAY removed and the
// entries of environment ("NAME=value") added.
inline RenderRun runProgram(const std::vector<std::string>& argv, const std::string& workDir,
                            double seconds = 120,
                            const std::vector<std::string>& environment = {}) {
    TempDir logs;
    ProgramProcess process;
    RenderRun run;
    std::vector<std::string> childEnvironment = {"DISPLAY", "WAYLAND_DISPLAY"};
    childEnvironment.insert(childEnvironment.end(), environment.begin(), environment.end());
    if (!process.start(argv, workDir, childEnvironment, logs.path("stdout"), logs.path("stderr")))
        return run;
    run.status = process.waitForExit(seconds).value_or(-1);
    run.output = readFile(logs.path("stdout"));
    run.errors = readFile(logs.path("stderr"));
    return run;
}

// Runs modeler-render with args in workDir, as runProgram does.
inline RenderRun runRenderTool(const std::vector<std::string>& args, const std::string& workDir,
                               double seconds = 120,
                               const std::vector<std::string>& environment = {}) {
    std::vector<std::string> argv = {MODELER_RENDER_EXECUTABLE};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, workDir, seconds, environment);
}
