// Draw settings and materials.
#include "draw/draw_settings.h"

#include <GL/gl.h>

namespace {

// Colours are kept as RGBA with alpha 1, ready for glMaterialfv.
void storeColour(float colour[4], float r, float g, float b) {
    colour[0] = r;
    colour[1] = g;
    colour[2] = b;
    colour[3] = 1.0f;
}

} // namespace

DrawSettings& DrawSettings::instance() {
    // Deliberately never destroyed: primitives may draw until the process ends.
    static DrawSettings* settings = new DrawSettings();
    return *settings;
}

void DrawSettings::setAmbient(float r, float g, float b) {
    storeColour(ambientColour, r, g, b);
    // Outside Normal mode the colour is only stored. Switching back to Normal does not send it to
    // GL; that takes another call of this setter.
    if (drawMode == DrawMode::Normal)
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambientColour);
}

void DrawSettings::setDiffuse(float r, float g, float b) {
    storeColour(diffuseColour, r, g, b);
    // glColor3f takes no alpha and sets the current colour to alpha 1, matching the stored one.
    if (drawMode == DrawMode::Normal)
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuseColour);
    else
        glColor3f(r, g, b);
}

// setDrawMode only records the mode, so GL keeps the old state until this runs.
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
        // Fill is set again here because a preceding Wireframe would otherwise leave GL_LINE in
        // force.
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glShadeModel(GL_FLAT);
        break;
    }
}
