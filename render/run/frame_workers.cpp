// The workers' processes and pipes. A worker reads blocks (first and last frame)
// from its command pipe and writes messages to its result pipe: a kind and a size,
// then that many bytes. The run's process reads every result pipe as it fills,
// keeps the records until their frame is next, and hands out a block only while
// its first frame lies within the window ahead of the next frame given out.
#include "render/run/frame_workers.h"

#include "common/temporary_cleanup.h"
#include "render/run/job_count.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class MessageKind : uint32_t { Ready = 1, Failed = 2, Record = 3 };

struct MessageHeader {
    uint32_t kind;
    uint64_t size;
};

// What a message may hold at most: the picture and, generously, the rest.
uint64_t largestMessage(const RenderOptions& options) {
    return uint64_t(options.width) * uint64_t(options.height) * 3 + (uint64_t(256) << 20);
}

// Moves all of size bytes through move (one read, write or send, which may move
// fewer), again after a signal; false at the end of the stream or on an error.
template <typename Byte, typename Move> bool moveWhole(Byte* at, size_t size, Move move) {
    while (size > 0) {
        const ssize_t moved = move(at, size);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        at += moved;
        size -= size_t(moved);
    }
    return true;
}

// Writes all of size bytes, waiting as the pipe empties; false when the reader is gone.
bool writeWhole(int fd, const void* data, size_t size) {
    return moveWhole(static_cast<const char*>(data), size,
                     [fd](const char* at, size_t count) { return write(fd, at, count); });
}

bool sendMessage(int fd, MessageKind kind, const void* data, size_t size) {
    const MessageHeader header{uint32_t(kind), size};
    return writeWhole(fd, &header, sizeof header) && writeWhole(fd, data, size);
}

// Sends a block to a worker; false when the worker is gone (without SIGPIPE, which
// would end the run before it could say so).
bool sendBlock(int fd, const void* data, size_t size) {
    return moveWhole(static_cast<const char*>(data), size, [fd](const char* at, size_t count) {
        return send(fd, at, count, MSG_NOSIGNAL);
    });
}

// Reads all of size bytes; false at the end of the pipe or on an error.
bool readWhole(int fd, void* data, size_t size) {
    return moveWhole(static_cast<char*>(data), size,
                     [fd](char* at, size_t count) { return read(fd, at, count); });
}

// The worker's side of the fork: it ends with the run however the run ends,
// leaves the terminal's Ctrl+C and hang-up to the run (which ends its workers
// itself), holds no other worker's pipes (othersFds) and no standard output,
// and shares the cores among the jobs workers.
void becomeWorker(const std::vector<int>& othersFds, int jobs) {
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(1);
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGTERM, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int fd : othersFds)
        close(fd);
    const int nothing = open("/dev/null", O_RDWR);
    if (nothing >= 0) {
        dup2(nothing, STDIN_FILENO);
        dup2(nothing, STDOUT_FILENO);
        close(nothing);
    }
    // llvmpipe gives each process a raster thread per core: the workers share the
    // cores instead (its pixels do not depend on the threads).
    const int rasterThreads = usableCores() / jobs;
    setenv("LP_NUM_THREADS", std::to_string(rasterThreads < 2 ? 0 : rasterThreads).c_str(), 0);
}

std::string framesText(int first, int last) {
    return first == last ? "frame " + std::to_string(first)
                         : "frames " + std::to_string(first) + " to " + std::to_string(last);
}

}  // namespace

struct FrameWorkers::Worker {
    pid_t pid = -1;
    int guardSlot = -1;
    int commandFd = -1;  // the run's end of the command pipe
    int resultFd = -1;   // the run's end of the result pipe
    bool ready = false;
    bool busy = false;  // a block handed out and not all its records received
    Block block{0, -1};
    int nextOfBlock = 0;  // the block's first frame not yet received
    // The message being read: its header, then its bytes.
    MessageHeader header{};
    size_t headerFilled = 0;
    std::vector<unsigned char> payload;
    size_t payloadFilled = 0;
};

int framesPerBlock(int frames, int jobs) {
    // Each block costs a priming draw: long enough to make it small, short enough to share out.
    return std::max(1, std::min(8, (frames + 2 * jobs - 1) / (2 * jobs)));
}

int framesDrawnAhead(int frames, int jobs) { return 2 * jobs * framesPerBlock(frames, jobs); }

FrameWorkers::FrameWorkers(const RenderOptions& runOptions, const SceneSchedule& runSchedule,
                           FrameParts frameParts, int jobs)
    : options(runOptions), schedule(runSchedule), parts(frameParts), workers(size_t(jobs)),
      nextFrame(runOptions.firstFrame) {
    const int frames = options.lastFrame - options.firstFrame + 1;
    const int size = framesPerBlock(frames, jobs);
    window = framesDrawnAhead(frames, jobs);
    for (int first = options.firstFrame; first <= options.lastFrame; first += size)
        blocks.push_back({first, std::min(options.lastFrame, first + size - 1)});
}

FrameWorkers::~FrameWorkers() { endAll(); }

void FrameWorkers::endAll() {
    for (Worker& worker : workers)
        if (worker.pid > 0)
            kill(worker.pid, SIGKILL);
    for (Worker& worker : workers) {
        if (worker.pid > 0) {
            while (waitpid(worker.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            releaseChildProcess(worker.guardSlot);
            worker.pid = -1;
        }
        for (int* fd : {&worker.commandFd, &worker.resultFd})
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
    }
}

bool FrameWorkers::startWorker(Worker& worker, std::string& error) {
    int command[2], result[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, command) != 0) {
        error = std::string("cannot start a worker: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(result, O_CLOEXEC) != 0) {
        error = std::string("cannot start a worker: ") + std::strerror(errno);
        close(command[0]);
        close(command[1]);
        return false;
    }
    // Fewer wake-ups for a picture's megabytes.
    fcntl(result[1], F_SETPIPE_SZ, 1 << 20);
    // No signal may end the run between the fork and the guard, leaving the worker behind.
    sigset_t guarded, previous;
    sigemptyset(&guarded);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&guarded, signalNumber);
    sigprocmask(SIG_BLOCK, &guarded, &previous);
    const pid_t pid = fork();
    if (pid == 0) {
        close(command[1]);
        close(result[0]);
        runWorker(command[0], result[1]);
    }
    const int forkError = errno;
    if (pid > 0) {
        worker.pid = pid;
        worker.guardSlot = guardChildProcess(pid);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    close(command[0]);
    close(result[1]);
    if (pid < 0) {
        close(command[1]);
        close(result[0]);
        error = std::string("cannot start a worker: ") + std::strerror(forkError);
        return false;
    }
    worker.commandFd = command[1];
    worker.resultFd = result[0];
    fcntl(worker.resultFd, F_SETFL, fcntl(worker.resultFd, F_GETFL) | O_NONBLOCK);
    return true;
}

void FrameWorkers::runWorker(int commandFd, int resultFd) {
    std::vector<int> othersFds;
    for (const Worker& other : workers)
        for (int fd : {other.commandFd, other.resultFd})
            if (fd >= 0)
                othersFds.push_back(fd);
    becomeWorker(othersFds, int(workers.size()));
    FrameDrawer drawer(options, schedule, parts);
    std::string error;
    if (!drawer.open(error)) {
        sendMessage(resultFd, MessageKind::Failed, error.data(), error.size());
        _exit(1);
    }
    if (!sendMessage(resultFd, MessageKind::Ready, nullptr, 0))
        _exit(1);
    int lastDrawn = INT_MIN;  // the frame the context and the clock were left at
    Block block{};
    while (readWhole(commandFd, &block, sizeof block)) {
        if (block.first != lastDrawn + 1)
            drawer.primeBefore(block.first);
        for (int frame = block.first; frame <= block.last; ++frame) {
            FrameRecord record;
            const bool drawn = drawer.draw(frame, record);
            const std::vector<unsigned char> bytes = encodeFrameRecord(record);
            if (!sendMessage(resultFd, MessageKind::Record, bytes.data(), bytes.size()))
                _exit(1);
            lastDrawn = drawn ? frame : INT_MIN;
            if (!drawn)
                break;
        }
    }
    _exit(0);
}

bool FrameWorkers::start(std::string& error) {
    for (Worker& worker : workers)
        if (!startWorker(worker, error))
            return false;
    for (;;) {
        bool allReady = true;
        for (const Worker& worker : workers)
            allReady = allReady && worker.ready;
        if (allReady)
            return true;
        if (!receive(error))
            return false;
    }
}

bool FrameWorkers::handOutBlocks(std::string& error) {
    for (Worker& worker : workers) {
        if (nextBlock == blocks.size() || blocks[nextBlock].first >= nextFrame + window)
            return true;
        if (!worker.ready || worker.busy)
            continue;
        const Block& block = blocks[nextBlock++];
        if (!sendBlock(worker.commandFd, &block, sizeof block)) {
            error = deathOf(worker);
            return false;
        }
        worker.block = block;
        worker.nextOfBlock = block.first;
        worker.busy = true;
    }
    return true;
}

// Waits until a result pipe has something and reads what every one has.
bool FrameWorkers::receive(std::string& error) {
    std::vector<pollfd> waiting;
    for (const Worker& worker : workers)
        waiting.push_back({worker.resultFd, POLLIN, 0});
    if (poll(waiting.data(), waiting.size(), -1) < 0) {
        if (errno == EINTR)
            return true;
        error = std::string("cannot wait for the workers: ") + std::strerror(errno);
        return false;
    }
    for (size_t i = 0; i < workers.size(); ++i)
        if (waiting[i].revents != 0 && !readFrom(workers[i], error))
            return false;
    return true;
}

// Reads what the worker's pipe holds now, taking each message as it completes.
bool FrameWorkers::readFrom(Worker& worker, std::string& error) {
    for (;;) {
        const bool inHeader = worker.headerFilled < sizeof worker.header;
        unsigned char* into =
            inHeader ? reinterpret_cast<unsigned char*>(&worker.header) + worker.headerFilled
                     : worker.payload.data() + worker.payloadFilled;
        const size_t wanted = inHeader ? sizeof worker.header - worker.headerFilled
                                       : worker.payload.size() - worker.payloadFilled;
        ssize_t got = 0;
        if (wanted > 0) {
            got = read(worker.resultFd, into, wanted);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return true;
            if (got <= 0) {
                error = deathOf(worker);
                return false;
            }
        }
        if (inHeader) {
            worker.headerFilled += size_t(got);
            if (worker.headerFilled < sizeof worker.header)
                continue;
            if (worker.header.size > largestMessage(options)) {
                error = "a worker sent a message of " + std::to_string(worker.header.size) +
                         " bytes, more than a frame can hold";
                return false;
            }
            worker.payload.assign(size_t(worker.header.size), 0);
            worker.payloadFilled = 0;
        } else {
            worker.payloadFilled += size_t(got);
        }
        if (worker.payloadFilled == worker.payload.size()) {
            if (!takeMessage(worker, error))
                return false;
            worker.headerFilled = 0;
            worker.payload.clear();
            worker.payload.shrink_to_fit();
            worker.payloadFilled = 0;
        }
    }
}

bool FrameWorkers::takeMessage(Worker& worker, std::string& error) {
    const std::vector<unsigned char>& bytes = worker.payload;
    switch (MessageKind(worker.header.kind)) {
    case MessageKind::Ready:
        worker.ready = true;
        return true;
    case MessageKind::Failed:
        error.assign(bytes.begin(), bytes.end());
        return false;
    case MessageKind::Record: {
        FrameRecord record;
        if (!decodeFrameRecord(bytes.data(), bytes.size(), record, error))
            return false;
        if (!worker.busy || record.frame != worker.nextOfBlock) {
            error = "a worker sent frame " + std::to_string(record.frame) + " unasked";
            return false;
        }
        worker.nextOfBlock = record.frame + 1;
        // A failed frame ends its block: the run ends there.
        if (record.frame == worker.block.last || !record.error.empty())
            worker.busy = false;
        received[record.frame] = std::move(record);
        return true;
    }
    }
    error = "a worker sent a message of unknown kind " + std::to_string(worker.header.kind);
    return false;
}

// Why worker's pipe ended: it is waited for and its end described.
std::string FrameWorkers::deathOf(Worker& worker) {
    int status = 0;
    pid_t ended = -1;
    do
        ended = waitpid(worker.pid, &status, 0);
    while (ended < 0 && errno == EINTR);
    std::string end;
    if (ended == worker.pid) {
        releaseChildProcess(worker.guardSlot);
        worker.pid = -1;
        if (WIFSIGNALED(status))
            end = "was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
                  strsignal(WTERMSIG(status)) + ")";
        else
            end = "ended with exit status " + std::to_string(WEXITSTATUS(status));
    } else {
        end = "could not be reached";
    }
    if (!worker.ready)
        return "a worker " + end + " before it could draw";
    if (!worker.busy)
        return "a worker waiting for frames " + end;
    return "the worker drawing " + framesText(worker.nextOfBlock, worker.block.last) + " " + end;
}

bool FrameWorkers::next(FrameRecord& record, std::string& error) {
    for (;;) {
        const auto found = received.find(nextFrame);
        if (found != received.end()) {
            record = std::move(found->second);
            received.erase(found);
            ++nextFrame;
            return true;
        }
        if (!handOutBlocks(error) || !receive(error))
            return false;
    }
}

bool FrameWorkers::stop(std::string& error) {
    bool ended = true;
    for (Worker& worker : workers) {
        close(worker.commandFd);
        worker.commandFd = -1;
    }
    for (Worker& worker : workers) {
        int status = 0;
        pid_t done = -1;
        do
            done = waitpid(worker.pid, &status, 0);
        while (done < 0 && errno == EINTR);
        const bool clean = done == worker.pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done == worker.pid) {
            releaseChildProcess(worker.guardSlot);
            worker.pid = -1;
        }
        if (ended && !clean) {
            error = "a worker did not end cleanly after the last frame";
            ended = false;
        }
    }
    endAll();
    return ended;
}
