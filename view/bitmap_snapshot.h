// Snapshot of the view: one frame drawn into the back buffer, read back and
// written as a 24-bit BMP file.
#pragma once

#include <string>
#include <vector>

class Fl_Window;
class ModelerView;

// Draws one frame of the view into its back buffer (no swap) and returns its
// pixels: rows of width x 3 RGB bytes, bottom row first. A test seam: the
// program itself only saves snapshots.
std::vector<unsigned char> captureViewFrame(ModelerView& view, int& width, int& height);

// Raises the model window, captures a frame of the view and saves it at path
// (a pipe that nobody reads fails at once). False, with the reason in error,
// when the view has no pixels or the file could not be written.
bool saveViewSnapshot(Fl_Window& modelWindow, ModelerView& view, const char* path,
                      std::string& error);
