// The cores from the process's CPU affinity, the memory from /proc/meminfo.
#include "render/run/job_count.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>

namespace {

// MemAvailable: what can be had without swapping; none known reads as plenty.
uint64_t availableMemory() {
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return UINT64_MAX;
    char line[256];
    unsigned long long kilobytes = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, file))
        found = std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1;
    std::fclose(file);
    return found ? uint64_t(kilobytes) * 1024 : UINT64_MAX;
}

}  // namespace

int usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&cores));
}

uint64_t workerBytes(const RenderOptions& options) {
    const uint64_t pixels = uint64_t(options.width) * uint64_t(options.height);
    const uint64_t samples = uint64_t(options.antialias) * uint64_t(options.antialias);
    // The program and llvmpipe; the pbuffer's colour and depth and llvmpipe's copy of
    // it for each sample; the picture read back, averaged and sent on.
    return (uint64_t(60) << 20) + pixels * samples * 12 + pixels * 3 * 3;
}

int defaultJobs(int cores, uint64_t availableBytes, uint64_t bytesPerWorker) {
    const uint64_t fit = availableBytes / std::max<uint64_t>(1, bytesPerWorker);
    return int(std::max<uint64_t>(
        1, std::min<uint64_t>({uint64_t(std::max(1, cores)), fit, uint64_t(kMostJobs)})));
}

int workersForRun(const RenderOptions& options) {
    if (!options.sequence)
        return 1;
    const int frames = options.lastFrame - options.firstFrame + 1;
    const int jobs = options.jobs > 0
                         ? options.jobs
                         : defaultJobs(usableCores(), availableMemory(), workerBytes(options));
    return std::max(1, std::min(jobs, frames));
}
