// The scene capture: an observer of the primitives and the hooks of the frame
// set-up, the floor and walls and the lights, writing into one SceneCapture.
#include "draw/scene_recorder.h"

#include "common/vector_math.h"
#include "draw/draw_settings.h"
#include "draw/primitive_observer.h"
#include "draw/scene_part.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Records into one static Recorder and brings shapes and lights to world space by multiplying the
// current model-view matrix by the inverse of the viewing transform. beginSceneCapture installs
// the observer and takes a first inverse; captureFrameSetUp empties the record and takes the view
// again, so it must run once the viewing transform is loaded and before the frame's lights and
// shapes. endSceneCapture restores the displaced observer and moves the record out. The capture
// hooks do nothing while no capture runs, but setCaptureTexture keeps its slot either way.
void setIdentity(double* m) {
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

// product = a x b, all column-major.
void multiply(const double* a, const double* b, double* product) {
    // The product must not overlap a or b, whose entries are still read while it is written.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[column * 4 + k];
            product[column * 4 + row] = sum;
        }
}

// Inverse of an affine matrix (bottom row 0 0 0 1), through the 3x3 cofactors.
void invertAffine(const double* m, double* inverse) {
    auto at = [m](int row, int column) { return m[column * 4 + row]; };
    double c[3][3];
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) {
            // Cyclic indices build the cofactor's sign in: for r = 0, col = 1 they give m12*m20 -
            // m10*m22, the minor already negated.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3;
            const int c1 = (col + 1) % 3, c2 = (col + 2) % 3;
            c[r][col] = at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1);
        }
    const double determinant = at(0, 0) * c[0][0] + at(0, 1) * c[0][1] + at(0, 2) * c[0][2];
    // Supplies the bottom row, and is the whole result when the determinant is exactly zero.
    setIdentity(inverse);
    if (determinant == 0)
        return;
    // The inverse of the 3x3 part is the transposed cofactor matrix over the determinant.
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            inverse[col * 4 + r] = c[col][r] / determinant;
    // Needs the 3x3 part finished above: a scale of 2 with a shift of 6 inverts to 0.5 and -(0.5 *
    // 6) = -3.
    for (int r = 0; r < 3; ++r)
        inverse[12 + r] = -(inverse[r] * m[12] + inverse[4 + r] * m[13] + inverse[8 + r] * m[14]);
}

void copyColour(const float* from, float* to) { std::copy(from, from + 4, to); }

CapturedKind kindOf(PrimitiveShape shape) {
    switch (shape) {
    case PrimitiveShape::Sphere: return CapturedKind::Sphere;
    case PrimitiveShape::Box: return CapturedKind::Box;
    case PrimitiveShape::Cylinder: return CapturedKind::Cylinder;
    case PrimitiveShape::Triangle: return CapturedKind::Triangle;
    case PrimitiveShape::OpenCone: return CapturedKind::OpenCone;
    }
    return CapturedKind::Sphere;
}

class CaptureObserver : public PrimitiveObserver {
public:
    void primitiveBegins(const PrimitiveCall& call) override;
    void primitiveEnds(const PrimitiveCall& call) override;
};

struct Recorder {
    bool running = false;
    SceneCapture capture;
    double worldFromView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Neither the start nor the end of a capture resets this.
    int texture = -1;
    int nesting = 0;  // shapes drawn inside a primitive belong to it
    CaptureObserver observer;
    PrimitiveObserver* chained = nullptr;  // the observer set before the capture
};

Recorder& recorder() {
    // Static, so the observer's address stays valid while it is installed.
    static Recorder instance;
    return instance;
}

// The current model-view matrix without the viewing transform.
void currentWorldFromShape(double* worldFromShape) {
    double modelView[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    // Model-view is view times model, so the inverse view on the left cancels the view: with the
    // view at z = -5 and model-view at z = -3, the shape stands at -3 + 5 = 2.
    multiply(recorder().worldFromView, modelView, worldFromShape);
}

// A new shape with the current labels, material, texture and model matrix.
CapturedShape& addShape(CapturedKind kind) {
    // The returned reference holds only until the next shape is added, which may move the vector's
    // storage.
    Recorder& r = recorder();
    r.capture.shapes.emplace_back();
    CapturedShape& shape = r.capture.shapes.back();
    shape.kind = kind;
    shape.group = currentSceneGroup();
    shape.part = currentScenePart();
    currentWorldFromShape(shape.worldFromShape);
    const DrawSettings& settings = DrawSettings::instance();
    copyColour(settings.ambientColour, shape.material.ambient);
    copyColour(settings.diffuseColour, shape.material.diffuse);
    // Without the glow, emission keeps its default of black.
    if (currentPartGlow() == PartGlow::Ambient)
        copyColour(settings.ambientColour, shape.material.emission);
    shape.texture = r.texture;
    return shape;
}

void CaptureObserver::primitiveBegins(const PrimitiveCall& call) {
    Recorder& r = recorder();
    // Only the outermost call is recorded: it finds 0 and leaves 1, so a primitive begun inside it
    // finds 1 and adds no shape. The chained observer still hears of both.
    if (r.nesting++ == 0) {
        CapturedShape& shape = addShape(kindOf(call.shape));
        // Keeps the copy within the nine elements of args.
        shape.argCount = std::min(call.argCount, 9);
        std::copy(call.args, call.args + shape.argCount, shape.args);
    }
    if (r.chained)
        r.chained->primitiveBegins(call);
}

void CaptureObserver::primitiveEnds(const PrimitiveCall& call) {
    Recorder& r = recorder();
    --r.nesting;
    if (r.chained)
        r.chained->primitiveEnds(call);
}

void transformPoint(const double* m, const double* p, double w, double* out) {
    // A w of 1 applies the translation and 0 leaves it out. The fourth component is not written,
    // and out must not be p, which later rows still read.
    for (int row = 0; row < 3; ++row)
        out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row] * w;
}


} // namespace

void beginSceneCapture() {
    Recorder& r = recorder();
    // A second start would chain the observer to itself and make its calls recurse without end.
    if (r.running)
        return;
    r.running = true;
    r.capture = SceneCapture{};
    r.nesting = 0;
    r.chained = setPrimitiveObserver(&r.observer);
    double modelView[16];
    // Until captureFrameSetUp runs, the matrix current here counts as the view.
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
    invertAffine(modelView, r.worldFromView);
}

SceneCapture endSceneCapture() {
    Recorder& r = recorder();
    if (!r.running)
        return SceneCapture{};
    setPrimitiveObserver(r.chained);
    r.chained = nullptr;
    r.running = false;
    SceneCapture result = std::move(r.capture);
    r.capture = SceneCapture{};
    return result;
}

bool sceneCaptureRunning() { return recorder().running; }

void captureFrameSetUp(double aspectRatio) {
    Recorder& r = recorder();
    if (!r.running)
        return;
    // Drops all recorded so far, so with several set-ups in one capture only what follows the last
    // is returned.
    r.capture = SceneCapture{};
    CapturedCamera& camera = r.capture.camera;
    glGetDoublev(GL_MODELVIEW_MATRIX, camera.viewFromWorld);
    camera.aspectRatio = aspectRatio;
    invertAffine(camera.viewFromWorld, r.worldFromView);
}

void captureLight(const CapturedLight& light) {
    Recorder& r = recorder();
    if (!r.running)
        return;
    double worldFromShape[16];
    // The light is placed by the model-view matrix current at this call, as OpenGL places its
    // lights.
    currentWorldFromShape(worldFromShape);
    CapturedLight world = light;
    transformPoint(worldFromShape, light.position, light.position[3], world.position);
    world.position[3] = light.position[3];
    if (light.kind == CapturedLightKind::Spot) {
        // With w = 0 the direction turns but does not shift; it is normalised because the matrix
        // may also scale it.
        transformPoint(worldFromShape, light.direction, 0, world.direction);
        Vec3d direction = vec3At(world.direction);
        normalise(direction);
        store(direction, world.direction);
    }
    r.capture.lights.push_back(world);
}

void captureQuad(const CapturedVertex corners[4]) {
    if (!recorder().running)
        return;
    // The corners stay in the shape's frame, with the matrix stored beside them. No primitive call
    // is involved, so the chained observer hears nothing.
    CapturedShape& shape = addShape(CapturedKind::Quad);
    shape.quad.assign(corners, corners + 4);
}

// Applies to shapes added from now on; those already recorded keep their slot.
void setCaptureTexture(int slot) { recorder().texture = slot; }
