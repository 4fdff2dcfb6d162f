// Test support: records what a scene draws. The primitive shapes are watched
// through the scene observer (draw/scene_observer.h); glPushMatrix, glPopMatrix
// and glTexImage2D through the linker's --wrap of those C functions (see
// tests/CMakeLists.txt). So a test sees every shape drawn with the model-view
// matrix, stack depth, texturing and material current at that moment, every push
// and pop of the scene itself and every texture upload.
#pragma once

#include "draw/draw_settings.h"
#include "draw/scene_observer.h"

#include <GL/gl.h>

#include <array>
#include <vector>

using Matrix = std::array<GLdouble, 16>;  // column-major, as OpenGL keeps it

using Shape = PrimitiveShape;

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

// Notes each primitive call of the scene itself; shapes a primitive draws inside
// itself, and its own pushes and pops, belong to that primitive.
class ShapeRecorder : public SceneObserver {
public:
    void primitiveBegins(const PrimitiveCall& call) override;
    void primitiveEnds(const PrimitiveCall& call) override;
};

// True while the scene itself, not a primitive, is drawing and a record is open.
bool recordingScene();

// Runs draw and returns what it drew.
template <typename Draw> DrawRecord record(Draw draw) {
    DrawRecord result;
    ShapeRecorder recorder;
    SceneObserver*& observer = DrawSettings::instance().sceneObserver;
    SceneObserver* previous = observer;
    observer = &recorder;
    recording = &result;
    draw();
    recording = nullptr;
    observer = previous;
    return result;
}
