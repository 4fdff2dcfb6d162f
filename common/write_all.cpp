// One write of a whole buffer, and why it failed.
#include "common/write_all.h"

#include <cerrno>
#include <cstring>

bool writeAll(std::FILE* file, const void* data, std::size_t size, std::string& error) {
    if (size == 0)
        return true;
    // The reason of a failed write is known only right after it.
    errno = 0;
    if (std::fwrite(data, 1, size, file) == size)
        return true;
    const int failure = errno;
    error = failure ? std::strerror(failure) : "could not write the file";
    errno = failure;
    return false;
}
