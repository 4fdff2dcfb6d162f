// PNG encoding into memory through libpng, for images embedded in other files.
//
// Input layout: height rows of width * 3 bytes, RGB, the bottom row of the
// picture first, no padding between rows (the layout of loadBmp24 and of
// OpenGL texture uploads). The PNG holds the picture upright: its first row is
// the input's last.
#pragma once

#include <string>
#include <vector>

// zlib's fastest level: the scene files embed six photographs, whose encoding
// dominates their cost, and a higher level saves little on them (see the
// benchmark in the README).
constexpr int kPngCompressionLevel = 1;

// Encodes the image into png (replacing its contents). Returns false, with a
// short reason in *error when error is given, for a width or height of zero or
// less, a null buffer, a size libpng refuses, or memory running out.
bool encodePng(const unsigned char* pixels, int width, int height, std::vector<unsigned char>& png,
               std::string* error = nullptr, int compressionLevel = kPngCompressionLevel);
