// modeler-render --jobs end to end, with no X display: every output written by
// worker processes holds the bytes one process writes (files, web pages, a
// video and a glTF into a pipe, parts, ranges, keys, sweeps, antialiasing and draw modes);
// a failed frame, a worker with no drawing surface and a worker killed from
// outside end the run as one process would; signals to the run, or its death,
// end every worker; bad --jobs values are refused.
#include "support/render_tool.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string dataDir() {
    const char* source = std::getenv("MODELER_SOURCE_DIR");
    return source ? (fs::path(source) / "data").string() : std::string();
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Every file of a folder and its bytes (none for a folder).
std::map<std::string, Bytes> filesOf(const fs::path& dir) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(dir))
        files[entry.path().filename().string()] =
            entry.is_directory() ? Bytes() : readBytes(entry.path().string());
    return files;
}

bool hasTemporary(const TempDir& dir) {
    for (const std::string& name : dir.names())
        if (name.rfind(".save-", 0) == 0)
            return true;
    return false;
}

// A run's status, its messages, and the files it left.
struct JobsRun {
    int status = -1;
    std::string errors;
    std::map<std::string, Bytes> files;
};

// Runs the shell command (the program is $R) in the folder "run" of its own (the
// same path for every run, which the POV-Ray scenes name), with the pose files
// a.pos and b.pos beside it; the folder is emptied after.
JobsRun runShell(const std::string& command) {
    static TempDir top;
    const fs::path dir = top.dir() / "run";
    fs::remove_all(dir);
    fs::create_directory(dir);
    writeFile((dir / "a.pos").string(), "0.2 3.141593 -20 0 0 0 0\n4 10\n5 30\n6 40\n12 1\n13 1\n");
    writeFile((dir / "b.pos").string(), "0.6 4.2 -14 0 0.5 1 -0.5\n4 40\n5 300\n6 100\n9 -20\n");
    JobsRun run;
    run.status = runCommand(
        {"/bin/bash", "-c",
         "set -o pipefail; cd " + quoted(dir.string()) + " && unset DISPLAY WAYLAND_DISPLAY && R=" +
             quoted(MODELER_RENDER_EXECUTABLE) + " && { " + command + "; } 2>../errors"});
    run.errors = readFile((top.dir() / "errors").string());
    run.files = filesOf(dir);
    fs::remove_all(dir);
    return run;
}

// The command with jobs (" --jobs N", or nothing) among the program's options,
// before any pipe.
std::string withJobs(std::string command, const std::string& jobs) {
    const size_t pipe = command.find(" | ");
    return command.insert(pipe == std::string::npos ? command.size() : pipe, jobs);
}

TEST(RenderJobs, WorkersWriteTheBytesOfOneProcess) {
    ASSERT_FALSE(dataDir().empty()) << "MODELER_SOURCE_DIR is not set";
    const std::vector<std::string> commandLines = {
        // Every kind of output at once, in a poke that plays over the frames.
        "$R -q --frames 24 --set 12=1 --set 13=1 --png p-##.png --bmp b-##.bmp --ray r-##.ray "
        "--pov v-##.pov --gltf g.glb --video v.mp4 --values v.csv --html page.html",
        // Numbered glTF files and web pages, a WebM video and Flat shading.
        "$R -q --frames 20 --set 12=2 --set 13=2 --mode flat --gltf g-##.glb --html p-##.html "
        "--video v.webm",
        // A range of a longer sequence, antialiased, in Wireframe at Low quality.
        "$R -q --frames 60 --range 17:45 --set 12=3 --set 13=3 --mode wireframe --quality low "
        "--antialias 2 --png p-##.png --pov v-##.pov",
        // A GIF at Poor quality.
        "$R -q --frames 16 --set 12=1 --set 13=3 --quality poor --video v.gif",
        // A farm part, with ray scenes and a sweep of a control and of the camera.
        "$R -q --frames 40 --part 2/3 --sweep 0=0:300 --sweep azimuth=0:90 --png p-##.png "
        "--ray r-##.ray",
        // Keys, antialiased pictures in Flat shading and an MP4 video.
        "$R -q --key 0=a.pos --key 18=b.pos --mode flat --antialias 3 --size 90x70 "
        "--bmp b-##.bmp --video v.mp4",
        // Into pipes: a fragmented MP4, a WebM and an animated glTF.
        "$R -q --frames 20 --set 12=1 --set 13=2 --video - --video-format mp4 | cat >piped.mp4",
        "$R -q --frames 20 --set 12=1 --set 13=2 --video - --video-format webm | cat >piped.webm",
        "$R -q --frames 20 --set 12=1 --set 13=2 --gltf - | cat >piped.glb",
    };
    for (const std::string& command : commandLines) {
        SCOPED_TRACE(command);
        const JobsRun alone = runShell(withJobs(command, " --jobs 1"));
        ASSERT_EQ(alone.status, 0) << alone.errors;
        ASSERT_FALSE(alone.files.size() < 3) << "the pose files and an output";
        for (const char* jobs : {" --jobs 2", " --jobs 5", ""}) {
            SCOPED_TRACE(jobs);
            const JobsRun workers = runShell(withJobs(command, jobs));
            EXPECT_EQ(workers.status, 0) << workers.errors;
            EXPECT_EQ(workers.errors, alone.errors);
            ASSERT_EQ(workers.files.size(), alone.files.size());
            for (const auto& [name, bytes] : alone.files)
                EXPECT_TRUE(workers.files.count(name) && workers.files.at(name) == bytes) << name;
        }
    }
}

// The progress report counts the frames in the order they are written.
TEST(RenderJobs, ProgressCountsTheFramesInOrder) {
    const JobsRun alone = runShell("$R --frames 12 --png p-##.png --jobs 1");
    const JobsRun workers = runShell("$R --frames 12 --png p-##.png --jobs 4");
    ASSERT_EQ(alone.status, 0) << alone.errors;
    EXPECT_EQ(workers.status, 0);
    EXPECT_NE(alone.errors.find("frame 11 written (12 of 12)"), std::string::npos) << alone.errors;
    EXPECT_EQ(workers.errors, alone.errors);
}

TEST(RenderJobs, AFailedFrameEndsTheRunAsInOneProcess) {
    // Frame 7's picture cannot be written: a folder has its name. The video's
    // older file stays as it was.
    const std::string command =
        "mkdir p-07.png && echo earlier >v.mp4 && $R -q --frames 30 --png p-##.png --video v.mp4";
    const JobsRun alone = runShell(command + " --jobs 1");
    EXPECT_EQ(alone.status, 1);
    EXPECT_NE(alone.errors.find("frame 7: --png: cannot write p-07.png"), std::string::npos)
        << alone.errors;
    for (const char* jobs : {" --jobs 3", " --jobs 8"}) {
        const JobsRun workers = runShell(command + jobs);
        EXPECT_EQ(workers.status, 1) << jobs;
        EXPECT_EQ(workers.errors, alone.errors) << jobs;
        EXPECT_TRUE(workers.files == alone.files) << jobs << ": the frames before 7 and no more";
        EXPECT_EQ(std::string(workers.files.at("v.mp4").begin(), workers.files.at("v.mp4").end()),
                  "earlier\n");
    }
}

TEST(RenderJobs, AWorkerWithoutADrawingSurfaceEndsTheRun) {
    // Beyond what the renderer's pbuffer can have.
    const std::string command = "$R -q --frames 4 --size 30000x30000 --bmp b-#.bmp";
    const JobsRun alone = runShell(command + " --jobs 1");
    EXPECT_EQ(alone.status, 1);
    EXPECT_NE(alone.errors.find("modeler-render: cannot render: "), std::string::npos)
        << alone.errors;
    const JobsRun workers = runShell(command + " --jobs 4");
    EXPECT_EQ(workers.status, 1);
    EXPECT_EQ(workers.errors, alone.errors);
    EXPECT_EQ(workers.files.size(), 2u) << "the pose files alone";
}

TEST(RenderJobs, BadJobCountsAreRefused) {
    for (const char* jobs : {"0", "-2", "1.5", "many", "129", ""}) {
        const JobsRun run = runShell(std::string("$R --frames 3 --bmp b-#.bmp --jobs=") + jobs);
        EXPECT_EQ(run.status, 2) << jobs;
        EXPECT_EQ(run.errors.rfind("modeler-render: --jobs ", 0), 0u) << run.errors;
    }
}

// The processes the run started, from /proc.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::ifstream list("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/children");
    std::vector<pid_t> children;
    for (pid_t child = 0; list >> child;)
        children.push_back(child);
    return children;
}

// Whether pid is a process that has not ended (a zombie has ended).
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Polls until done holds, for at most seconds; whether it did.
template <typename Condition> bool waitUntil(Condition done, double seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A long run of 3 workers, seen once each worker draws and a picture is written.
class LongRun {
public:
    // False, with the reason as a test failure, when the run did not get that far.
    bool start() {
        writeFile(dir.path("v.mp4"), "earlier\n");
        if (!process.start({MODELER_RENDER_EXECUTABLE, "--frames", "2000", "--size", "320x240",
                            "--quiet", "--png", "p-####.png", "--video", "v.mp4", "--jobs", "3"},
                           dir.dir().string(), {"DISPLAY", "WAYLAND_DISPLAY"}, logs.path("out"),
                           logs.path("err"))) {
            ADD_FAILURE() << "cannot start the run";
            return false;
        }
        const bool drawing = waitUntil([&] {
            workers = childrenOf(process.pid());
            return workers.size() == 3 && dir.names().count("p-0001.png");
        });
        if (!drawing)
            ADD_FAILURE() << "the workers did not draw in time: " << readFile(logs.path("err"));
        return drawing;
    }

    // Every worker has ended, no temporary is left, and the older video stays.
    void expectCleanEnd() {
        for (pid_t worker : workers)
            EXPECT_FALSE(alive(worker)) << "worker " << worker << " is left";
        EXPECT_FALSE(hasTemporary(dir)) << testing::PrintToString(dir.names());
        EXPECT_EQ(readFile(dir.path("v.mp4")), "earlier\n");
    }

    std::string errors() const { return readFile(logs.path("err")); }

    TempDir dir, logs;
    ProgramProcess process;
    std::vector<pid_t> workers;
};

TEST(RenderJobs, AKilledWorkerIsReportedWithItsFrames) {
    LongRun run;
    ASSERT_TRUE(run.start());
    ASSERT_EQ(::kill(run.workers[1], SIGKILL), 0);
    const std::optional<int> status = run.process.waitForExit(60);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    // Drawing its frames, or waiting for more while the others catch up.
    const std::string errors = run.errors();
    EXPECT_TRUE(errors.find("modeler-render: the worker drawing frame") == 0 ||
                errors.find("modeler-render: a worker waiting for frames") == 0)
        << errors;
    EXPECT_NE(errors.find(" was killed by signal 9 (Killed)\n"), std::string::npos) << errors;
    run.expectCleanEnd();
}

TEST(RenderJobs, SignalsToTheRunEndEveryWorker) {
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        LongRun run;
        ASSERT_TRUE(run.start());
        ASSERT_EQ(::kill(run.process.pid(), signalNumber), 0);
        const std::optional<int> status = run.process.waitForExit(60);
        ASSERT_TRUE(status.has_value());
        EXPECT_EQ(*status, 128 + signalNumber) << run.errors();
        run.expectCleanEnd();
    }
}

// A run killed outright cannot end its workers: they end with it all the same.
TEST(RenderJobs, WorkersEndWithARunKilledOutright) {
    // The workers, orphaned, become this process's children, so that their end shows.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    LongRun run;
    ASSERT_TRUE(run.start());
    ASSERT_EQ(::kill(run.process.pid(), SIGKILL), 0);
    const std::optional<int> status = run.process.waitForExit(60);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 128 + SIGKILL);
    for (pid_t worker : run.workers) {
        int workerStatus = 0;
        EXPECT_TRUE(waitUntil([&] { return waitpid(worker, &workerStatus, WNOHANG) == worker; }))
            << "worker " << worker << " is left";
        EXPECT_TRUE(WIFSIGNALED(workerStatus) && WTERMSIG(workerStatus) == SIGKILL);
    }
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
