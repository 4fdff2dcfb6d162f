// A seam for watching a draw: the observer set in DrawSettings hears of every
// primitive call, with its arguments, before the shape draws or exports itself
// and again when it is done, and of what the drawing code tells it besides the
// shapes: the frame set-up, the lights, the floor and walls, the textures bound
// and the labels of the parts being drawn. Each notice changes nothing drawn.
#pragma once

#include "draw/scene_capture.h"

enum class PrimitiveShape { Sphere, Box, Cylinder, Triangle, OpenCone };

// One primitive call: the shape and its arguments in the order of its signature.
struct PrimitiveCall {
    PrimitiveShape shape;
    double args[9];
    int argCount;
};

// Whether the part's surfaces glow with the ambient colour current at each shape.
enum class PartGlow { None, Ambient };

// Every notice does nothing unless the observer overrides it.
class SceneObserver {
public:
    virtual ~SceneObserver() = default;
    // After the shape has applied the draw mode, before it draws or writes its entry.
    virtual void primitiveBegins(const PrimitiveCall&) {}
    // After the shape has drawn or written its entry.
    virtual void primitiveEnds(const PrimitiveCall&) {}

    // The frame is set up: the model-view matrix holds just the viewing transform.
    // aspectRatio: width / height of the frame.
    virtual void frameSetUp(double /*aspectRatio*/) {}
    // A light as the drawing gives it to OpenGL, in the current model-view frame.
    virtual void lightPlaced(const CapturedLight&) {}
    // A textured quad drawn with plain OpenGL calls, its corners in the current
    // model-view frame, with the current material and texture.
    virtual void quadDrawn(const CapturedVertex (&)[4]) {}
    // The scene's texture slot now bound and enabled, -1 when texturing goes off.
    virtual void textureBound(int /*slot*/) {}

    // The group ("room" or "lamp") or part ("base", "rug", ...) now drawing, until
    // the matching end; labels nest.
    virtual void groupBegins(const char* /*name*/) {}
    virtual void groupEnds() {}
    virtual void partBegins(const char* /*name*/, PartGlow) {}
    virtual void partEnds() {}
};
