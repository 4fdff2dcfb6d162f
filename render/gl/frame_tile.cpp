// Aiming the current OpenGL context at a tile.
#include "render/gl/frame_tile.h"

#include <GL/gl.h>

void aimAtTile(const FrameTile& tile) {
    glViewport(0, 0, tile.width, tile.height);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(tile.projection.data());
    glMatrixMode(GL_MODELVIEW);
}
