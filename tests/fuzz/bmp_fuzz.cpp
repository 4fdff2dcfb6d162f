// libFuzzer target for the BMP reader: any bytes, read as a file, must give
// either null with a reason or a whole image that survives a write and a second read.
#include "image/bmp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// A private file in the temporary directory, removed when the fuzzer exits.
std::string scratchFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/bmp_fuzz.XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        std::perror("bmp_fuzz: mkstemp");
        std::abort();
    }
    close(fd);
    return pattern;
}

const std::string& inputPath() {
    static const std::string path = scratchFile();
    return path;
}

const std::string& copyPath() {
    static const std::string path = scratchFile();
    return path;
}

void removeScratchFiles() {
    unlink(inputPath().c_str());
    unlink(copyPath().c_str());
}

void writeInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(inputPath().c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::perror("bmp_fuzz: writing the input file");
        std::abort();
    }
}

void checkImage(const unsigned char* pixels, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        std::abort();
    // The buffer must hold height * stride bytes: touching the last one lets
    // AddressSanitizer catch a short allocation.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
    volatile unsigned char last = pixels[static_cast<size_t>(height) * stride - 1];
    (void)last;

    const size_t imageBytes = static_cast<size_t>(width) * height * 3;
    std::string error;
    if (!saveBmp24(copyPath().c_str(), width, height, pixels, error))
        std::abort();
    int32_t width2 = 0, height2 = 0;
    unsigned char* again = nullptr;
    if (!loadBmp24(copyPath().c_str(), width2, height2, again, error) || width2 != width || height2 != height || std::memcmp(again, pixels, imageBytes) != 0)
        std::abort();
    delete[] again;
}

} // namespace

// Makes both scratch files before registering their removal, so that the
// removal runs while their names still exist.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    inputPath();
    copyPath();
    std::atexit(removeScratchFiles);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeInput(data, size);
    int32_t width = -1, height = -1;
    std::string error;
    unsigned char* pixels = nullptr;
    if (loadBmp24(inputPath().c_str(), width, height, pixels, error)) {
        checkImage(pixels, width, height);
        delete[] pixels;
    } else if (width != -1 || height != -1 || pixels || error.empty()) {
        std::abort(); // a failed read leaves its outputs alone and says why
    }
    return 0;
}
