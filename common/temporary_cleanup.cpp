// The signal handler and the fixed tables of children it ends and temporaries it
// removes. Only async-signal-safe calls run in the handler: kill, waitpid,
// unlink, sigaction, raise.
#include "common/temporary_cleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSlotCount = 16;
constexpr int kGuardedSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct Slot {
    std::atomic<bool> inUse{false};
    char path[PATH_MAX];
};

Slot slots[kSlotCount];

constexpr int kChildSlotCount = 256;

// A child's pid, or 0 for a free slot.
std::atomic<pid_t> children[kChildSlotCount];

// Kills every registered child, then waits for each, so that none outlives the process.
void endChildren() {
    for (std::atomic<pid_t>& child : children)
        if (const pid_t pid = child.load())
            kill(pid, SIGKILL);
    for (std::atomic<pid_t>& child : children)
        if (const pid_t pid = child.load())
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
}

void removeTemporariesAndEnd(int signalNumber) {
    endChildren();
    for (Slot& slot : slots)
        if (slot.inUse.load())
            unlink(slot.path);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signalNumber, &defaultAction, nullptr);
    // Delivered when the handler returns (the signal is blocked until then).
    raise(signalNumber);
}

// Installed once, on the first temporary; a signal the process ignores
// (nohup) or handles itself is left as it is.
void installHandlerOnce() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (int signalNumber : kGuardedSignals) {
        struct sigaction current {};
        if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO))
            continue;
        struct sigaction handler {};
        handler.sa_handler = removeTemporariesAndEnd;
        sigemptyset(&handler.sa_mask);
        for (int other : kGuardedSignals)
            sigaddset(&handler.sa_mask, other);  // one cleanup at a time
        sigaction(signalNumber, &handler, nullptr);
    }
}

}  // namespace

int guardTemporary(const char* path) {
    installHandlerOnce();
    const size_t length = std::strlen(path);
    if (length >= PATH_MAX)
        return -1;
    for (int i = 0; i < kSlotCount; ++i) {
        Slot& slot = slots[i];
        if (slot.inUse.load())
            continue;
        std::memcpy(slot.path, path, length + 1);
        slot.inUse.store(true);  // only now may the handler read the path
        return i;
    }
    return -1;
}

void releaseTemporary(int slot) {
    if (slot >= 0 && slot < kSlotCount)
        slots[slot].inUse.store(false);
}

int guardChildProcess(pid_t pid) {
    installHandlerOnce();
    for (int i = 0; i < kChildSlotCount; ++i) {
        pid_t free = 0;
        if (children[i].compare_exchange_strong(free, pid))
            return i;
    }
    return -1;
}

void releaseChildProcess(int slot) {
    if (slot >= 0 && slot < kChildSlotCount)
        children[slot].store(0);
}
