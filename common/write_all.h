// Writing a whole buffer to a stream, with the system's reason when it fails.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Writes the size bytes at data to file. False, with the reason in error (a full
// disk, a file too large) and errno left as the failed write set it, when not
// all of them went in.
bool writeAll(std::FILE* file, const void* data, std::size_t size, std::string& error);
