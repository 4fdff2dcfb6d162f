// Primitive shapes in immediate mode and GLU quadrics, or as ray scene entries.
#include "draw/primitives.h"

#include "draw/draw_settings.h"
#include "draw/ray_export.h"
#include "draw/scene_observer.h"
#include "draw/shape_geometry.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <initializer_list>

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

// Tells the scene observer, if one is set, of a primitive call for as long as it lasts.
class ObservedCall {
public:
    ObservedCall(PrimitiveShape shape, std::initializer_list<double> args)
        : observer(DrawSettings::instance().sceneObserver), call{shape, {}, 0} {
        for (double arg : args)
            call.args[call.argCount++] = arg;
        if (observer)
            observer->primitiveBegins(call);
    }
    ~ObservedCall() {
        if (observer)
            observer->primitiveEnds(call);
    }
    ObservedCall(const ObservedCall&) = delete;
    ObservedCall& operator=(const ObservedCall&) = delete;

private:
    SceneObserver* observer;
    PrimitiveCall call;
};

// Every shape starts alike: the draw mode, then the observer's notice; while a
// ray export runs, the shape's entry is written instead of any drawing.
template <typename WriteEntry, typename Draw>
void drawOrExport(PrimitiveShape shape, std::initializer_list<double> args, WriteEntry writeEntry,
                  Draw draw) {
    applyDrawMode();
    ObservedCall observed(shape, args);
    if (exporting())
        writeEntry();
    else
        draw();
}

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

void drawSphere(double radius) {
    int n = quadricSlicesForQuality();
    GLUquadric* quadric = newTexturedQuadric();
    gluSphere(quadric, radius, n, n);
    gluDeleteQuadric(quadric);
}

void drawBox(double x, double y, double z) {
    inPushedModelView([&] {
        glScaled(x, y, z);
        glBegin(GL_QUADS);
        for (const CubeFace& face : kUnitCube) {
            glNormal3dv(face.normal);
            for (const double* corner : face.corners)
                glVertex3dv(corner);
        }
        glEnd();
    });
}

void drawCylinder(double height, double bottomRadius, double topRadius) {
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

void drawTriangle(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                  double y3, double z3) {
    const Vec3d normal = triangleNormal({x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3});
    glBegin(GL_TRIANGLES);
    glNormal3d(normal.x, normal.y, normal.z);
    glVertex3d(x1, y1, z1);
    glVertex3d(x2, y2, z2);
    glVertex3d(x3, y3, z3);
    glEnd();
}

} // namespace

int quadricSlicesForQuality() { return currentTessellation().quadricSlices; }
int coneDivisionsForQuality() { return currentTessellation().coneDivisions; }

void primSphere(double radius) {
    drawOrExport(PrimitiveShape::Sphere, {radius}, [&] { writeRaySphere(radius); },
                 [&] { drawSphere(radius); });
}

void primBox(double x, double y, double z) {
    drawOrExport(PrimitiveShape::Box, {x, y, z}, [&] { writeRayBox(x, y, z); },
                 [&] { drawBox(x, y, z); });
}

void primCylinder(double height, double bottomRadius, double topRadius) {
    drawOrExport(PrimitiveShape::Cylinder, {height, bottomRadius, topRadius},
                 [&] { writeRayCylinder(height, bottomRadius, topRadius); },
                 [&] { drawCylinder(height, bottomRadius, topRadius); });
}

void primTriangle(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                  double y3, double z3) {
    drawOrExport(PrimitiveShape::Triangle, {x1, y1, z1, x2, y2, z2, x3, y3, z3},
                 [&] { writeRayTriangle(x1, y1, z1, x2, y2, z2, x3, y3, z3); },
                 [&] { drawTriangle(x1, y1, z1, x2, y2, z2, x3, y3, z3); });
}

void primOpenCone(double height, double radius) {
    // No ray scene form: the cone draws even while an export runs.
    applyDrawMode();
    ObservedCall observed(PrimitiveShape::OpenCone, {height, radius});
    glBegin(GL_TRIANGLE_FAN);
    glVertex3d(0, 0, 0);  // the apex takes the current normal
    forEachOpenConeRimPoint(height, radius, coneDivisionsForQuality(),
                            [](Vec3d point, Vec3d normal) {
                                glNormal3d(normal.x, normal.y, normal.z);
                                glVertex3d(point.x, point.y, point.z);
                            });
    glEnd();
}
