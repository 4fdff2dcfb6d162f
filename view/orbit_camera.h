// The viewer's position as a few parameters around a look-at point, changed by
// mouse drags and turned into the OpenGL viewing transform. Everything here is
// plain arithmetic on pixel positions; applyView(), the one OpenGL step, is
// compiled with the view's frame setup (view/frame_setup.cpp), so this class
// links no OpenGL.
#pragma once

#include "common/vector_math.h"

enum class DragMode : int { None = 0, Pan = 1, Rotate = 2, Dolly = 3 };

class OrbitCamera {
public:
    float elevation = 0.2f;               // radians, eye above the plane through lookAt
    float azimuth = 3.1415927f;           // radians, eye around the vertical axis
    float dolly = -20.0f;                 // world units, signed distance of the eye from lookAt
    float twist = 0.0f;                   // kept and saved, used by nothing
    float lookAt[3] = {0.0f, 0.0f, 0.0f}; // world point looked at and orbited
    float eye[3] = {0.0f, 0.0f, 0.0f};    // derived from the parameters
    float up[3] = {0.0f, 1.0f, 0.0f};     // derived: (0, 1, 0) or (0, -1, 0)
    bool dirty = false;                   // a parameter changed since eye and up were derived
    float lastX = 0.0f;                   // pointer x of the last press or drag, pixels
    float lastY = 0.0f;                   // pointer y of the last press or drag, pixels, downward
    DragMode dragMode = DragMode::None;

    static constexpr float kRotateGain = 1.0f / 90.0f;  // radians per pixel
    static constexpr float kPanGain = 0.03f;            // world units per pixel
    static constexpr float kDollyGain = 0.08f;          // world units per pixel
    static constexpr float kTurn = static_cast<float>(kTwoPi);  // radians: a whole turn, in float

    OrbitCamera();

    void beginDrag(DragMode mode, int x, int y);
    void endDrag(int x, int y);
    void drag(int x, int y);

    // Derives eye and up from the parameters and clears dirty.
    void updateEye();

    // Multiplies the viewing transform (as gluLookAt would build it) onto the current
    // OpenGL matrix. Defined in view/frame_setup.cpp.
    void applyView();

    // The rotation part of the viewing transform, as applyView() hands it to OpenGL
    // before translating by -eye. Derives eye and up first when dirty.
    Mat4f viewRotation();
};
