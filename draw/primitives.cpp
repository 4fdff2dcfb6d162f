// Primitive shapes in immediate mode and GLU quadrics, or as ray scene entries.
#include "draw/primitives.h"

#include "draw/draw_settings.h"
#include "draw/ray_export.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

namespace {

struct Tessellation {
    int quadricSlices;
    int coneDivisions;
};

// Indexed by RenderQuality: High, Medium, Low, Poor.
constexpr Tessellation kTessellation[] = {{32, 200}, {20, 100}, {12, 50}, {8, 25}};

const Tessellation& currentTessellation() {
    int level = static_cast<int>(DrawSettings::instance().quality);
    if (level < 0 || level > 3)
        level = static_cast<int>(RenderQuality::Medium);
    return kTessellation[level];
}

// The quadrics are filled and textured; the draw mode's polygon mode turns them into lines.
GLUquadric* newTexturedQuadric(GLenum orientation = GLU_OUTSIDE) {
    GLUquadric* quadric = gluNewQuadric();
    gluQuadricDrawStyle(quadric, GLU_FILL);
    gluQuadricTexture(quadric, GL_TRUE);
    gluQuadricOrientation(quadric, orientation);
    return quadric;
}

bool exporting() { return DrawSettings::instance().rayStream != nullptr; }

// Runs body in the model-view matrix mode with a pushed matrix, restoring both after.
template <typename Body> void inPushedModelView(Body body) {
    GLint savedMode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &savedMode);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    body();
    glPopMatrix();
    glMatrixMode(static_cast<GLenum>(savedMode));
}

} // namespace

int quadricSlicesForQuality() { return currentTessellation().quadricSlices; }
int coneDivisionsForQuality() { return currentTessellation().coneDivisions; }

void primSphere(double radius) {
    applyDrawMode();
    if (exporting()) {
        writeRaySphere(radius);
        return;
    }
    int n = quadricSlicesForQuality();
    GLUquadric* quadric = newTexturedQuadric();
    gluSphere(quadric, radius, n, n);
    gluDeleteQuadric(quadric);
}

void primBox(double x, double y, double z) {
    applyDrawMode();
    if (exporting()) {
        writeRayBox(x, y, z);
        return;
    }
    inPushedModelView([&] {
        glScaled(x, y, z);
        glBegin(GL_QUADS);
        // Each face counter-clockwise seen from outside.
        glNormal3d(0, 0, -1);
        glVertex3d(0, 0, 0); glVertex3d(0, 1, 0); glVertex3d(1, 1, 0); glVertex3d(1, 0, 0);
        glNormal3d(0, -1, 0);
        glVertex3d(0, 0, 0); glVertex3d(1, 0, 0); glVertex3d(1, 0, 1); glVertex3d(0, 0, 1);
        glNormal3d(-1, 0, 0);
        glVertex3d(0, 0, 0); glVertex3d(0, 0, 1); glVertex3d(0, 1, 1); glVertex3d(0, 1, 0);
        glNormal3d(0, 0, 1);
        glVertex3d(0, 0, 1); glVertex3d(1, 0, 1); glVertex3d(1, 1, 1); glVertex3d(0, 1, 1);
        glNormal3d(0, 1, 0);
        glVertex3d(0, 1, 0); glVertex3d(0, 1, 1); glVertex3d(1, 1, 1); glVertex3d(1, 1, 0);
        glNormal3d(1, 0, 0);
        glVertex3d(1, 0, 0); glVertex3d(1, 1, 0); glVertex3d(1, 1, 1); glVertex3d(1, 0, 1);
        glEnd();
    });
}

void primCylinder(double height, double bottomRadius, double topRadius) {
    applyDrawMode();
    if (exporting()) {
        writeRayCylinder(height, bottomRadius, topRadius);
        return;
    }
    int n = quadricSlicesForQuality();

    GLUquadric* side = newTexturedQuadric();
    gluCylinder(side, bottomRadius, topRadius, height, n, n);
    gluDeleteQuadric(side);

    if (bottomRadius > 0) {
        GLUquadric* bottom = newTexturedQuadric(GLU_INSIDE);  // normals toward -z
        gluDisk(bottom, 0, bottomRadius, n, n);
        gluDeleteQuadric(bottom);
    }
    if (topRadius > 0) {
        inPushedModelView([&] {
            glTranslated(0, 0, height);
            GLUquadric* top = newTexturedQuadric(GLU_OUTSIDE);
            gluDisk(top, 0, topRadius, n, n);
            gluDeleteQuadric(top);
        });
    }
}

void primTriangle(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                  double y3, double z3) {
    applyDrawMode();
    if (exporting()) {
        writeRayTriangle(x1, y1, z1, x2, y2, z2, x3, y3, z3);
        return;
    }
    glBegin(GL_TRIANGLES);
    glNormal3d((y2 - y1) * (z3 - z1) - (z2 - z1) * (y3 - y1),
               (z2 - z1) * (x3 - x1) - (x2 - x1) * (z3 - z1),
               (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1));
    glVertex3d(x1, y1, z1);
    glVertex3d(x2, y2, z2);
    glVertex3d(x3, y3, z3);
    glEnd();
}

void primOpenCone(double height, double radius) {
    applyDrawMode();
    const double divisions = coneDivisionsForQuality();
    glBegin(GL_TRIANGLE_FAN);
    glVertex3d(0, 0, 0);  // the apex takes the current normal
    double previousX = 0, previousY = 0;
    for (int i = 0; i <= divisions; ++i) {
        double theta = 2 * M_PI * i / divisions;
        double x = radius * std::cos(theta);
        double y = radius * std::sin(theta);
        // V(i) x V(i-1): outward from the axis, tilted toward the apex.
        glNormal3d(height * (y - previousY), height * (previousX - x), x * previousY - y * previousX);
        glVertex3d(x, y, height);
        previousX = x;
        previousY = y;
    }
    glEnd();
}
