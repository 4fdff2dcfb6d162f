// Progress lines and the terminal bar.
#include "render/sequence/progress.h"

#include <unistd.h>

#include <string>

namespace {

constexpr int kBarWidth = 30;  // characters between the brackets

// The bar's text for done of total frames, the last frame's number included.
std::string progressBar(int done, int total, int frame) {
    // The product is taken in long long so a large done cannot overflow int, and the division
    // rounds down: 1 of 4 gives 30 / 4 = 7 cells. done must not pass total, or the count of dots
    // below goes negative.
    const int filled = total > 0 ? static_cast<int>(static_cast<long long>(done) * kBarWidth / total)
                                 : kBarWidth;
    return "[" + std::string(static_cast<size_t>(filled), '#') +
           std::string(static_cast<size_t>(kBarWidth - filled), '.') + "] " +
           std::to_string(done) + "/" + std::to_string(total) + " frames (frame " +
           std::to_string(frame) + ")";
}

} // namespace

Progress::Progress(int totalFrames, bool isEnabled, FILE* output)
    : stream(output), total(totalFrames), enabled(isEnabled),
      terminal(isatty(fileno(output)) == 1) {}

void Progress::frameWritten(int frame) {
    ++done;
    if (!enabled)
        return;
    if (terminal) {
        // The carriage return redraws over the previous bar, so no newline is written until
        // finish().
        std::fprintf(stream, "\r%s", progressBar(done, total, frame).c_str());
        barShown = true;
    } else {
        std::fprintf(stream, "frame %d written (%d of %d)\n", frame, done, total);
    }
    std::fflush(stream);
}

void Progress::finish() {
    // Set only once a bar was drawn, so plain lines and disabled reports get no stray blank line.
    if (barShown)
        std::fputc('\n', stream);
    barShown = false;
}
