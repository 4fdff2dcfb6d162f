// Child process start, wait and kill.
#include "e2e/program_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// The pointers lead into the strings' own buffers, so the vector passed in must outlive the result
// and stay unchanged. The closing null ends the array for the exec calls.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

// In the child: redirects a stream to a file, or to /dev/null for an empty path.
void redirect(int fd, const std::string& path) {
    int target = open(path.empty() ? "/dev/null" : path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (target >= 0) {
        dup2(target, fd);
        close(target);
    }
}

} // namespace

ProgramProcess::~ProgramProcess() { kill(); }

bool ProgramProcess::start(const std::vector<std::string>& argv, const std::string& workDir,
                           const std::vector<std::string>& extraEnvironment,
                           const std::string& stdoutPath, const std::string& stderrPath) {
    // One object holds one child: an earlier one is killed and reaped first, and its status
    // dropped so that it cannot pass for the new child's.
    kill();
    status.reset();
    // Everything the child needs is prepared before the fork.
    std::vector<std::string> args = argv;
    std::vector<char*> argPointers = pointers(args);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        environment.emplace_back(*entry);
    for (const std::string& extra : extraEnvironment) {
        // The "=" added to the name keeps the match exact: "HOME" erases "HOME=/root" but not
        // "HOMEPAGE=x". For a bare name find gives npos, and substr then takes the whole string.
        size_t equals = extra.find('=');
        // "NAME=value" replaces an inherited entry, a bare "NAME" removes it.
        std::string name = extra.substr(0, equals) + "=";
        for (auto it = environment.begin(); it != environment.end();)
            it = it->compare(0, name.size(), name) == 0 ? environment.erase(it) : it + 1;
        if (equals != std::string::npos)
            environment.push_back(extra);
    }
    // Taken only after the last edit, as growing or erasing the vector would leave pointers
    // dangling.
    std::vector<char*> environmentPointers = pointers(environment);

    child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // The setting survives execve. Linux ties it to the thread that forked, so that thread
        // must outlive the child.
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // no orphan windows if the test dies
        if (chdir(workDir.c_str()) != 0)
            _exit(126);
        redirect(STDOUT_FILENO, stdoutPath);
        redirect(STDERR_FILENO, stderrPath);
        // No PATH search here, and a relative argv[0] or output path is resolved from workDir,
        // because chdir came first.
        execve(argPointers[0], argPointers.data(), environmentPointers.data());
        // A failed exec shows only as exit status 127; start has already returned true in the
        // parent.
        _exit(127);
    }
    return true;
}

// True means no child is left to wait for, including when none was started.
bool ProgramProcess::reap(int options) {
    if (child <= 0)
        return true;
    int raw = 0;
    pid_t done = waitpid(child, &raw, options);
    // Zero comes only with WNOHANG, while the child still runs.
    if (done == 0)
        return false;
    // Exit code 3 gives 3, death by SIGKILL (9) gives 137.
    if (done == child)
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    // Forgotten once reaped, since the system may reuse the pid.
    child = -1;
    return true;
}

bool ProgramProcess::running() { return !reap(WNOHANG); }

std::optional<int> ProgramProcess::waitForExit(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Polls before looking at the clock, so zero seconds still finds a child that has ended.
    while (!reap(WNOHANG)) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        sleepSeconds(0.02);
    }
    return status;
}

void ProgramProcess::kill() {
    if (child > 0 && !reap(WNOHANG)) {
        ::kill(child, SIGKILL);
        // Blocks until the killed child is collected, leaving no zombie.
        reap(0);
    }
}

int runCommand(const std::vector<std::string>& argv, const std::string& outputPath) {
    std::vector<std::string> args = argv;
    std::vector<char*> argPointers = pointers(args);
    pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        redirect(STDOUT_FILENO, outputPath);
        redirect(STDERR_FILENO, "");
        execvp(argPointers[0], argPointers.data());
        _exit(127);
    }
    int raw = 0;
    if (waitpid(pid, &raw, 0) != pid || !WIFEXITED(raw))
        return -1;
    return WEXITSTATUS(raw);
}

std::string commandOutput(const std::vector<std::string>& argv) {
    std::string path = (std::filesystem::temp_directory_path() / "modeler_e2e_output.XXXXXX").string();
    // mkstemp replaces the X's inside path itself, which from then on names the created file.
    int fd = mkstemp(path.data());
    if (fd < 0)
        return {};
    close(fd);
    std::string text;
    if (runCommand(argv, path) == 0) {
        std::ifstream in(path);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    unlink(path.c_str());
    return text;
}

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}
