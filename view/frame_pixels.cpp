// Back-buffer read-back.
#include "view/frame_pixels.h"

#include <GL/gl.h>

#include <cstddef>

std::vector<unsigned char> readFramePixels(int width, int height) {
    if (width <= 0 || height <= 0)
        return {};
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    // The pack settings and the read buffer are the caller's again afterwards.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, width);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPopAttrib();
    glPopClientAttrib();
    return pixels;
}
