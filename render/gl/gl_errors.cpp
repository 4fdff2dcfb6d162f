// The run's record of OpenGL errors, each distinct one reported once.
#include "render/gl/gl_errors.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdio>

namespace {

// OpenGL keeps one flag per kind of error; more reads than kinds mean a lost context.
constexpr int kMaxFlags = 16;

// OpenGL's name of an error code, such as "GL_INVALID_ENUM".
const char* glErrorName(GLenum code) {
    switch (code) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_CONTEXT_LOST:
        return "GL_CONTEXT_LOST";
    default:
        return "an unknown code";
    }
}

} // namespace

void GlErrorLog::note(unsigned code, int frame) {
    if (std::find(seen.begin(), seen.end(), code) != seen.end())
        return;
    seen.push_back(code);
    std::fprintf(stderr, "modeler-render: OpenGL error 0x%04x (%s) while drawing frame %d\n", code,
                 glErrorName(code), frame);
}

bool GlErrorLog::readErrors(int frame) {
    bool outOfMemory = false;
    for (int i = 0; i < kMaxFlags; ++i) {
        const GLenum code = glGetError();
        if (code == GL_NO_ERROR)
            break;
        if (code == GL_OUT_OF_MEMORY)
            outOfMemory = true;
        else
            note(code, frame);
    }
    return outOfMemory;
}
