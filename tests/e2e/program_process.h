// Child processes for the end-to-end tests: the program under test, started in a
// working directory of its own with its stderr captured, and short helper commands.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

class ProgramProcess {
public:
    ProgramProcess() = default;
    // Kills a child that is still running.
    ~ProgramProcess();

    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    // Starts argv[0] in workDir with the extra environment entries ("NAME=value")
    // added and those named alone ("NAME") removed, stdout and stderr written to
    // the given files. The child dies with the test.
    bool start(const std::vector<std::string>& argv, const std::string& workDir,
               const std::vector<std::string>& extraEnvironment, const std::string& stdoutPath,
               const std::string& stderrPath);

    bool running();
    pid_t pid() const { return child; }

    // The exit status (0..255; 128 + signal for a killed child), or nothing if the
    // child is still running when the time is up.
    std::optional<int> waitForExit(double seconds);

    // SIGKILL and reap, if still running.
    void kill();

private:
    bool reap(int options);

    pid_t child = -1;
    std::optional<int> status;
};

// Runs a command to completion; its exit status, or -1 when it could not run.
// Output goes to outputPath when one is given, else to /dev/null.
int runCommand(const std::vector<std::string>& argv, const std::string& outputPath = "");

// Runs a command and returns what it wrote on stdout (empty on failure).
std::string commandOutput(const std::vector<std::string>& argv);

void sleepSeconds(double seconds);
