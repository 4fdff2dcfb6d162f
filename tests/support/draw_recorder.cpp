// Recording through the linker's --wrap: each wrapper notes the call, then
// hands it to the real function.
#include "support/draw_recorder.h"

#include "draw/draw_settings.h"

#include <GL/gl.h>

#include <algorithm>
#include <utility>

void realPrimSphere(double) __asm__("__real__Z10primSphered");
void realPrimBox(double, double, double) __asm__("__real__Z7primBoxddd");
void realPrimCylinder(double, double, double) __asm__("__real__Z12primCylinderddd");
void realPrimTriangle(double, double, double, double, double, double, double, double,
                      double) __asm__("__real__Z12primTriangleddddddddd");
void realPrimOpenCone(double, double) __asm__("__real__Z12primOpenConedd");
void realGlPushMatrix() __asm__("__real_glPushMatrix");
void realGlPopMatrix() __asm__("__real_glPopMatrix");
void realGlTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                      const void*) __asm__("__real_glTexImage2D");

void wrappedPrimSphere(double) __asm__("__wrap__Z10primSphered");
void wrappedPrimBox(double, double, double) __asm__("__wrap__Z7primBoxddd");
void wrappedPrimCylinder(double, double, double) __asm__("__wrap__Z12primCylinderddd");
void wrappedPrimTriangle(double, double, double, double, double, double, double, double,
                         double) __asm__("__wrap__Z12primTriangleddddddddd");
void wrappedPrimOpenCone(double, double) __asm__("__wrap__Z12primOpenConedd");
void wrappedGlPushMatrix() __asm__("__wrap_glPushMatrix");
void wrappedGlPopMatrix() __asm__("__wrap_glPopMatrix");
void wrappedGlTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                         const void*) __asm__("__wrap_glTexImage2D");

DrawRecord* recording = nullptr;

namespace {
int primitiveNesting = 0; // pushes inside a primitive belong to the primitive
} // namespace

Matrix currentModelView() {
    Matrix m;
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    return m;
}

GLint modelViewDepth() {
    GLint depth = -1;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

namespace {

bool recordingScene() { return recording && primitiveNesting == 0; }

template <typename Draw> void recordShape(Shape shape, std::vector<double> args, Draw draw) {
    if (recordingScene()) {
        const float* a = DrawSettings::instance().ambientColour;
        recording->shapes.push_back({shape,
                                     std::move(args),
                                     currentModelView(),
                                     modelViewDepth(),
                                     glIsEnabled(GL_TEXTURE_2D) == GL_TRUE,
                                     {a[0], a[1], a[2], a[3]}});
    }
    ++primitiveNesting;
    draw();
    --primitiveNesting;
}

} // namespace

void wrappedPrimSphere(double r) {
    recordShape(Shape::Sphere, {r}, [&] { realPrimSphere(r); });
}
void wrappedPrimBox(double x, double y, double z) {
    recordShape(Shape::Box, {x, y, z}, [&] { realPrimBox(x, y, z); });
}
void wrappedPrimCylinder(double h, double r1, double r2) {
    recordShape(Shape::Cylinder, {h, r1, r2}, [&] { realPrimCylinder(h, r1, r2); });
}
void wrappedPrimTriangle(double x1, double y1, double z1, double x2, double y2, double z2,
                         double x3, double y3, double z3) {
    recordShape(Shape::Triangle, {x1, y1, z1, x2, y2, z2, x3, y3, z3},
                [&] { realPrimTriangle(x1, y1, z1, x2, y2, z2, x3, y3, z3); });
}
void wrappedPrimOpenCone(double h, double r) {
    recordShape(Shape::OpenCone, {h, r}, [&] { realPrimOpenCone(h, r); });
}
void wrappedGlPushMatrix() {
    realGlPushMatrix();
    if (recordingScene()) {
        ++recording->pushes;
        recording->deepestPush = std::max(recording->deepestPush, modelViewDepth());
    }
}
void wrappedGlPopMatrix() {
    realGlPopMatrix();
    if (recordingScene())
        ++recording->pops;
}
void wrappedGlTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                         GLsizei height, GLint border, GLenum format, GLenum type,
                         const void* pixels) {
    realGlTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    if (recording)
        recording->uploads.push_back({width, height, pixels});
}
