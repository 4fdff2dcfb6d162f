// PNG encoding into memory through libpng, for images embedded in other files
// and for picture files (png_file.h).
//
// Input layout: height rows of width * 3 bytes, RGB, the bottom row of the
// picture first, no padding between rows (the layout of loadBmp24 and of
// OpenGL texture uploads). The PNG holds the picture upright: its first row is
// the input's last.
#pragma once

#include <string>
#include <vector>

// zlib's fastest level: the scene files embed six photographs, whose encoding
// dominates their cost. With the Sub filter the six textures take 0.93 MB in
// about 30 ms; level 6 saves a fifth of that for six times the time, level 9
// a quarter for forty times. Pictures of frames behave alike (340 x 296: 71 kB
// in 5 ms at level 1, 54 kB in 21 ms at level 6, against a 26 ms frame).
constexpr int kPngCompressionLevel = 1;

// Encodes the image into png (replacing its contents). False, with a short
// reason in error, for a width or height of zero or less, a null buffer, a size
// libpng refuses, or memory running out.
bool encodePng(const unsigned char* pixels, int width, int height, std::vector<unsigned char>& png,
               std::string& error, int compressionLevel = kPngCompressionLevel);
