// Tiles of the larger picture: drawn with the frame's one state each, read back
// and box-filtered.
#include "render/gl/antialiased_picture.h"

#include "render/gl/frame_tile.h"
#include "render/gl/picture_tiles.h"
#include "view/frame_pixels.h"
#include "view/frame_setup.h"

#include <EGL/egl.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstddef>

namespace {

// The size of the surface the frames are drawn on, within OpenGL's viewport.
void drawableSize(int& width, int& height) {
    EGLint surfaceWidth = 0, surfaceHeight = 0;
    const EGLDisplay display = eglGetCurrentDisplay();
    const EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
    eglQuerySurface(display, surface, EGL_WIDTH, &surfaceWidth);
    eglQuerySurface(display, surface, EGL_HEIGHT, &surfaceHeight);
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    width = std::min<int>(surfaceWidth, viewport[0]);
    height = std::min<int>(surfaceHeight, viewport[1]);
}

FrameTile frameTileOf(const FrustumWindow& whole, int width, int height, const PictureTile& tile,
                      int samples) {
    FrameTile frameTile;
    frameTile.width = tile.width * samples;
    frameTile.height = tile.height * samples;
    frameTile.projection = frustumMatrix(windowOfTile(whole, width, height, tile));
    return frameTile;
}

} // namespace

std::vector<unsigned char> drawAntialiasedPicture(FrameRenderer& renderer,
                                                  const LampControlValues& controls,
                                                  const LampStep& step, int samples) {
    const int width = renderer.width(), height = renderer.height();
    int surfaceWidth = 0, surfaceHeight = 0;
    drawableSize(surfaceWidth, surfaceHeight);
    const std::vector<PictureTile> tiles =
        pictureTiles(width, height, samples, surfaceWidth, surfaceHeight);
    if (tiles.empty())
        return {};
    const FrustumWindow whole = perspectiveWindow(kViewFieldOfViewDegrees,
                                                  viewAspectRatio(width, height), kViewNearPlane,
                                                  kViewFarPlane);
    std::vector<unsigned char> picture(static_cast<size_t>(width) * height * 3);
    // Every tile but the last is drawn between a push and a pop of the whole
    // state: the spot light, materials, polygon mode and shade model it inherits.
    for (size_t i = 0; i < tiles.size(); ++i) {
        const bool last = i + 1 == tiles.size();
        if (!last)
            glPushAttrib(GL_ALL_ATTRIB_BITS);
        const FrameTile frameTile = frameTileOf(whole, width, height, tiles[i], samples);
        renderer.drawTile(controls, step, frameTile, last);
        const std::vector<unsigned char> samplePixels =
            readFramePixels(frameTile.width, frameTile.height);
        boxFilterTile(samplePixels.data(), tiles[i], samples, picture.data(), width);
        if (!last)
            glPopAttrib();
    }
    return picture;
}
