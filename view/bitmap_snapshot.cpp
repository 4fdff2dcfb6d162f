// Back-buffer read-back of the view and BMP output.
#include "view/bitmap_snapshot.h"

#include "image/bmp.h"
#include "view/modeler_view.h"

#include <FL/Fl_Window.H>
#include <GL/gl.h>

namespace {

// Draws the view into its back buffer and reads width x height pixels back.
std::vector<unsigned char> drawAndReadBack(ModelerView& view, int width, int height) {
    view.make_current();
    view.draw();
    if (width <= 0 || height <= 0)
        return {};
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    glReadBuffer(GL_BACK);
    // Left as set afterwards: nothing else reads pixels back.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, width);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

} // namespace

std::vector<unsigned char> captureViewFrame(ModelerView& view, int& width, int& height) {
    width = view.w();
    height = view.h();
    return drawAndReadBack(view, width, height);
}

bool saveViewSnapshot(Fl_Window& modelWindow, ModelerView& view, const char* path,
                      std::string* error) {
    // The size of the view as the user sees it, taken before the window is raised.
    const int width = view.w();
    const int height = view.h();
    modelWindow.show();
    std::vector<unsigned char> pixels = drawAndReadBack(view, width, height);
    if (pixels.empty()) {
        if (error)
            *error = "the view has no pixels";
        return false;
    }
    return saveBmp24(path, width, height, pixels.data(), error);
}
