// Test support: records what a scene draws. Test binaries that use it are linked
// with the linker's --wrap for the five primitive shapes and for glPushMatrix,
// glPopMatrix and glTexImage2D (see tests/CMakeLists.txt), so a test sees every
// shape drawn with the model-view matrix, stack depth, texturing and material
// current at that moment, every push and pop of the scene itself and every
// texture upload, without any hook in the program.
#pragma once

#include <GL/gl.h>

#include <array>
#include <vector>

using Matrix = std::array<GLdouble, 16>;  // column-major, as OpenGL keeps it

enum class Shape { Sphere, Box, Cylinder, Triangle, OpenCone };

// One primitive call as the scene made it.
struct ShapeCall {
    Shape shape;
    std::vector<double> args;
    Matrix modelView;
    GLint stackDepth;
    bool textured;
    std::array<float, 4> ambient;
};

// One texture upload: its size and the image it was handed.
struct Upload {
    GLsizei width, height;
    const void* pixels;
};

struct DrawRecord {
    std::vector<ShapeCall> shapes;
    std::vector<Upload> uploads;
    int pushes = 0;  // made by the scene itself, not inside a primitive
    int pops = 0;
    GLint deepestPush = 0;  // model-view stack depth after the deepest such push
};

// Where the wrappers record; null while nothing records.
extern DrawRecord* recording;

Matrix currentModelView();
GLint modelViewDepth();

// Runs draw and returns what it drew.
template <typename Draw> DrawRecord record(Draw draw) {
    DrawRecord result;
    recording = &result;
    draw();
    recording = nullptr;
    return result;
}
