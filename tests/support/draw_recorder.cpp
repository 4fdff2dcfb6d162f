// Recording: the primitives through their observer, the GL calls through the
// linker's --wrap, each wrapper noting the call and handing it to the real function.
#include "support/draw_recorder.h"

#include "draw/draw_settings.h"

#include <GL/gl.h>

#include <algorithm>

// Notes what a scene draws into the record that recording points to, and does nothing but forward
// the calls while it is null. The observer keeps a nesting count, so that shapes, pushes and pops
// made inside a primitive are left out. The asm labels give these C++ functions the exact symbol
// names that the linker's --wrap expects.
void realGlPushMatrix() __asm__("__real_glPushMatrix");
void realGlPopMatrix() __asm__("__real_glPopMatrix");
void realGlTexImage2D(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                      const void*) __asm__("__real_glTexImage2D");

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
    // Depth starts at 1 in OpenGL, so a -1 that survives shows that the query failed.
    GLint depth = -1;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

bool recordingScene() { return recording && primitiveNesting == 0; }

void ShapeRecorder::primitiveBegins(const PrimitiveCall& call) {
    // Tested before the count goes up, so the outermost primitive is noted and those nested in it
    // are not.
    if (recordingScene()) {
        const float* a = DrawSettings::instance().ambientColour;
        recording->shapes.push_back({call.shape,
                                     std::vector<double>(call.args, call.args + call.argCount),
                                     currentModelView(),
                                     modelViewDepth(),
                                     glIsEnabled(GL_TEXTURE_2D) == GL_TRUE,
                                     {a[0], a[1], a[2], a[3]}});
    }
    // Counted even with no record open, so that it stays balanced with primitiveEnds.
    ++primitiveNesting;
}

void ShapeRecorder::primitiveEnds(const PrimitiveCall&) { --primitiveNesting; }

void wrappedGlPushMatrix() {
    // The real push comes first so that the depth read below includes it: a push from depth 1 is
    // noted as 2.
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
    // Unlike pushes, uploads made inside a primitive are noted too. Only the pointer is kept, not
    // the pixels.
    if (recording)
        recording->uploads.push_back({width, height, pixels});
}
