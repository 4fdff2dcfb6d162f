// Uncompressed 24-bit Windows BMP files, read into and written from RGB buffers.
//
// Pixel layout in memory: height rows of width * 3 bytes, each pixel red, green,
// blue, the bottom row of the picture first, no padding between rows. This is the
// row order of BMP files and of OpenGL texture uploads and read-backs alike.
//
// loadBmp24 gives through pixels a buffer allocated with new[] that the caller
// frees with delete[]. Its allocated size is height * stride bytes (stride =
// width * 3 rounded up to a multiple of 4); the first height * width * 3 hold the
// image. On success it stores the width and then the height (so a caller may
// pass one variable for both and get the height), then the buffer.
// On failure it returns false, prints nothing, frees what it allocated, leaves
// the three outputs untouched and puts in error a short reason that reads after
// "not used: " (such as "it has 8 bits per pixel instead of 24"). It fails when
// no path is given, or when the file cannot be opened, is empty or no regular
// file, is not "BM", is not 24-bit, has a width or height of zero or less
// (top-down files included), or holds fewer than height * stride bytes from
// bfOffBits on. bfSize is only used
// to tell a file cut short from size fields that do not fit it; biCompression and
// the rest of the info header are ignored.
//
// saveBmp24 writes a 54-byte header and bottom-up rows padded with zeros, through
// SafeFileWriter (options say how it treats a pipe), so a failed save leaves an
// existing file as it was. It returns false, with a short reason in error, for a
// width or height of zero or less, a null buffer, an image too large for the
// format, no memory for a row ("out of memory"; no file is then created), or a
// file that could not be created or written. The caller's buffer is not modified.
#pragma once

#include "common/safe_file_writer.h"

#include <cstdint>
#include <string>

// False, with the reason in error, when the file is no usable 24-bit BMP (above).
bool loadBmp24(const char* path, int32_t& width, int32_t& height, unsigned char*& pixels,
               std::string& error);

// False, with the reason in error, when the image cannot be saved (above).
bool saveBmp24(const char* path, int32_t width, int32_t height, const unsigned char* pixels,
               std::string& error, SaveOptions options = {});

// saveBmp24 into a writer opened earlier (a run opens its files before it draws),
// committed when all is written; a writer that failed to open fails with its error.
// On failure the writer is left uncommitted: its temporary goes with it.
// False, with the reason in error, when the writer did not open or the image
// cannot be saved (above).
bool saveBmp24(SafeFileWriter& writer, int32_t width, int32_t height, const unsigned char* pixels,
               std::string& error);
