// PNG picture files: an RGB buffer written as an 8-bit RGB PNG (no alpha, no
// palette), through the encoder of png_encoder.h and the shared safe saving.
//
// Pixel layout in memory as for saveBmp24: height rows of width * 3 bytes, RGB,
// the bottom row of the picture first, no padding; the file holds the picture
// upright, so that it decodes to the pixels of the BMP of the same buffer.
#pragma once

#include "common/safe_file_writer.h"

#include <string>

// Encodes the picture and writes it into a writer opened earlier, committed when
// all is written. False, with a short reason in error, for a writer that failed
// to open (its error), what encodePng refuses (no pixels, a size too large, no
// memory: nothing is then written), or a write or commit that failed; the writer is then left uncommitted, so a plain target stays as it was.
bool savePng(SafeFileWriter& writer, int width, int height, const unsigned char* pixels,
             std::string& error);
