// glGetError until it has no more to say, with the codes' names.
#include "render/gl_error_check.h"

#include <GL/gl.h>

namespace {

std::string glErrorName(GLenum code) {
    switch (code) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    default: return "OpenGL error " + std::to_string(code);
    }
}

} // namespace

bool takeGlErrors(std::string* error) {
    std::string names;
    // A lost context keeps reporting; a bounded loop still ends.
    for (int i = 0; i < 32; ++i) {
        const GLenum code = glGetError();
        if (code == GL_NO_ERROR)
            break;
        names += (names.empty() ? "" : ", ") + glErrorName(code);
    }
    if (names.empty())
        return false;
    *error = names;
    return true;
}
