// Back-buffer read-back of the view and BMP output.
#include "view/bitmap_snapshot.h"

#include "image/bmp.h"
#include "view/frame_pixels.h"
#include "view/modeler_view.h"

#include <FL/Fl_Window.H>

namespace {

// Draws the view into its back buffer and reads width x height pixels back.
std::vector<unsigned char> drawAndReadBack(ModelerView& view, int width, int height) {
    view.make_current();
    view.draw();
    return readFramePixels(width, height);
}

} // namespace

std::vector<unsigned char> captureViewFrame(ModelerView& view, int& width, int& height) {
    width = view.w();
    height = view.h();
    return drawAndReadBack(view, width, height);
}

bool saveViewSnapshot(Fl_Window& modelWindow, ModelerView& view, const char* path,
                      std::string& error) {
    // The size of the view as the user sees it, taken before the window is raised.
    const int width = view.w();
    const int height = view.h();
    modelWindow.show();
    std::vector<unsigned char> pixels = drawAndReadBack(view, width, height);
    if (pixels.empty()) {
        error = "the view has no pixels";
        return false;
    }
    return saveBmp24(path, width, height, pixels.data(), error, kInteractiveSave);
}
