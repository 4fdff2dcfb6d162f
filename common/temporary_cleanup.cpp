// The signal handler and the fixed table of temporaries it removes. Only
// async-signal-safe calls run in the handler: unlink, sigaction, raise.
#include "common/temporary_cleanup.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kSlotCount = 16;
constexpr int kGuardedSignals[] = {SIGINT, SIGTERM, SIGHUP};

struct Slot {
    std::atomic<bool> inUse{false};
    char path[PATH_MAX];
};

Slot slots[kSlotCount];

void removeTemporariesAndEnd(int signalNumber) {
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
