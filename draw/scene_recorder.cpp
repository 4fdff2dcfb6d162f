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
    Mat4d worldFromView = Mat4d::identity();
    int texture = -1;
    int nesting = 0;  // shapes drawn inside a primitive belong to it
    CaptureObserver observer;
    PrimitiveObserver* chained = nullptr;  // the observer set before the capture
};

Recorder& recorder() {
    static Recorder instance;
    return instance;
}

Mat4d currentModelView() {
    Mat4d modelView;
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
    return modelView;
}

// The current model-view matrix without the viewing transform.
Mat4d currentWorldFromShape() { return recorder().worldFromView * currentModelView(); }

// A new shape with the current labels, material, texture and model matrix.
CapturedShape& addShape(CapturedKind kind) {
    Recorder& r = recorder();
    r.capture.shapes.emplace_back();
    CapturedShape& shape = r.capture.shapes.back();
    shape.kind = kind;
    shape.group = currentSceneGroup();
    shape.part = currentScenePart();
    shape.worldFromShape = currentWorldFromShape();
    const DrawSettings& settings = DrawSettings::instance();
    copyColour(settings.ambientColour, shape.material.ambient);
    copyColour(settings.diffuseColour, shape.material.diffuse);
    if (currentPartGlow() == PartGlow::Ambient)
        copyColour(settings.ambientColour, shape.material.emission);
    shape.texture = r.texture;
    return shape;
}

void CaptureObserver::primitiveBegins(const PrimitiveCall& call) {
    Recorder& r = recorder();
    if (r.nesting++ == 0) {
        CapturedShape& shape = addShape(kindOf(call.shape));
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

} // namespace

void beginSceneCapture() {
    Recorder& r = recorder();
    if (r.running)
        return;
    r.running = true;
    r.capture = SceneCapture{};
    r.nesting = 0;
    r.chained = setPrimitiveObserver(&r.observer);
    r.worldFromView = inverseAffine(currentModelView());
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
    r.capture = SceneCapture{};
    CapturedCamera& camera = r.capture.camera;
    camera.viewFromWorld = currentModelView();
    camera.aspectRatio = aspectRatio;
    r.worldFromView = inverseAffine(camera.viewFromWorld);
}

void captureLight(const CapturedLight& light) {
    Recorder& r = recorder();
    if (!r.running)
        return;
    const Mat4d worldFromShape = currentWorldFromShape();
    CapturedLight world = light;
    store(transform(worldFromShape, vec3At(light.position), light.position[3]), world.position);
    if (light.kind == CapturedLightKind::Spot) {
        Vec3d direction = transformDirection(worldFromShape, vec3At(light.direction));
        normalise(direction);
        store(direction, world.direction);
    }
    r.capture.lights.push_back(world);
}

void captureQuad(const CapturedVertex corners[4]) {
    if (!recorder().running)
        return;
    CapturedShape& shape = addShape(CapturedKind::Quad);
    shape.quad.assign(corners, corners + 4);
}

void setCaptureTexture(int slot) { recorder().texture = slot; }
