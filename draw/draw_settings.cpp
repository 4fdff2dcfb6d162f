// Draw settings and materials.
#include "draw/draw_settings.h"

#include <GL/gl.h>

DrawSettings& DrawSettings::instance() {
    // Deliberately never destroyed: primitives may draw until the process ends.
    static DrawSettings* settings = new DrawSettings();
    return *settings;
}

void DrawSettings::setAmbient(float r, float g, float b) {
    ambientColour[0] = r;
    ambientColour[1] = g;
    ambientColour[2] = b;
    ambientColour[3] = 1.0f;
    if (drawMode == DrawMode::Normal)
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambientColour);
}

void DrawSettings::setDiffuse(float r, float g, float b) {
    diffuseColour[0] = r;
    diffuseColour[1] = g;
    diffuseColour[2] = b;
    diffuseColour[3] = 1.0f;
    if (drawMode == DrawMode::Normal)
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuseColour);
    else
        glColor3f(r, g, b);
}

void DrawSettings::applyDrawMode() {
    switch (drawMode) {
    case DrawMode::Normal:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glShadeModel(GL_SMOOTH);
        break;
    case DrawMode::Wireframe:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glShadeModel(GL_FLAT);
        break;
    case DrawMode::FlatShaded:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glShadeModel(GL_FLAT);
        break;
    }
}
