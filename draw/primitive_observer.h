// A seam for watching the primitive shapes: an observer set here hears of every
// primitive call, with its arguments, before the shape draws or exports itself,
// and again when the shape is done.
#pragma once

enum class PrimitiveShape { Sphere, Box, Cylinder, Triangle, OpenCone };

// One primitive call: the shape and its arguments in the order of its signature.
struct PrimitiveCall {
    PrimitiveShape shape;
    double args[9];
    int argCount;
};

class PrimitiveObserver {
public:
    virtual ~PrimitiveObserver() = default;
    // After the shape has applied the draw mode, before it draws or writes its entry.
    virtual void primitiveBegins(const PrimitiveCall& call) = 0;
    // After the shape has drawn or written its entry.
    virtual void primitiveEnds(const PrimitiveCall& call) = 0;
};

// Sets the one observer (null: none) and returns the one it replaces.
PrimitiveObserver* setPrimitiveObserver(PrimitiveObserver* observer);

// The observer now set, or null.
PrimitiveObserver* primitiveObserver();
