// Back-buffer read-back of the view and BMP output.
#include "view/bitmap_snapshot.h"

#include "image/bmp.h"
#include "view/modeler_view.h"

#include <FL/Fl_Window.H>
#include <GL/gl.h>

std::vector<unsigned char> captureViewFrame(ModelerView& view, int& width, int& height) {
    width = view.w();
    height = view.h();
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

bool saveViewSnapshot(Fl_Window& modelWindow, ModelerView& view, const char* path,
                      std::string* error) {
    modelWindow.show();
    int width = 0, height = 0;
    std::vector<unsigned char> pixels = captureViewFrame(view, width, height);
    if (pixels.empty()) {
        if (error)
            *error = "the view has no pixels";
        return false;
    }
    return saveBmp24(path, width, height, pixels.data(), error);
}
