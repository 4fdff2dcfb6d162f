// The scene capture: the draw's observer while it records, writing into one
// SceneCapture and passing every notice on to the observer it replaced.
#include "draw/scene_recorder.h"

#include "draw/draw_settings.h"

#include <GL/gl.h>

#include <algorithm>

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

Mat4d currentModelView() {
    Mat4d modelView;
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
    return modelView;
}

} // namespace

SceneRecorder::~SceneRecorder() { end(); }

void SceneRecorder::begin() {
    if (running)
        return;
    running = true;
    capture = SceneCapture{};
    nesting = 0;
    texture = -1;
    groups.clear();
    parts.clear();
    DrawSettings& settings = DrawSettings::instance();
    chained = settings.sceneObserver;
    settings.sceneObserver = this;
    worldFromView = inverseAffine(currentModelView());
}

SceneCapture SceneRecorder::end() {
    if (!running)
        return SceneCapture{};
    DrawSettings::instance().sceneObserver = chained;
    chained = nullptr;
    running = false;
    SceneCapture result = std::move(capture);
    capture = SceneCapture{};
    return result;
}

Mat4d SceneRecorder::currentWorldFromShape() const { return worldFromView * currentModelView(); }

CapturedShape& SceneRecorder::addShape(CapturedKind kind) {
    capture.shapes.emplace_back();
    CapturedShape& shape = capture.shapes.back();
    shape.kind = kind;
    shape.group = groups.empty() ? "" : groups.back();
    shape.part = parts.empty() ? "" : parts.back().name;
    shape.worldFromShape = currentWorldFromShape();
    const DrawSettings& settings = DrawSettings::instance();
    copyColour(settings.ambientColour, shape.material.ambient);
    copyColour(settings.diffuseColour, shape.material.diffuse);
    if (!parts.empty() && parts.back().glow == PartGlow::Ambient)
        copyColour(settings.ambientColour, shape.material.emission);
    shape.texture = texture;
    return shape;
}

void SceneRecorder::primitiveBegins(const PrimitiveCall& call) {
    if (nesting++ == 0) {
        CapturedShape& shape = addShape(kindOf(call.shape));
        shape.argCount = std::min(call.argCount, 9);
        std::copy(call.args, call.args + shape.argCount, shape.args);
    }
    if (chained)
        chained->primitiveBegins(call);
}

void SceneRecorder::primitiveEnds(const PrimitiveCall& call) {
    --nesting;
    if (chained)
        chained->primitiveEnds(call);
}

void SceneRecorder::frameSetUp(double aspectRatio) {
    capture = SceneCapture{};
    CapturedCamera& camera = capture.camera;
    camera.viewFromWorld = currentModelView();
    camera.aspectRatio = aspectRatio;
    worldFromView = inverseAffine(camera.viewFromWorld);
    if (chained)
        chained->frameSetUp(aspectRatio);
}

void SceneRecorder::lightPlaced(const CapturedLight& light) {
    const Mat4d worldFromShape = currentWorldFromShape();
    CapturedLight world = light;
    store(transform(worldFromShape, vec3At(light.position), light.position[3]), world.position);
    if (light.kind == CapturedLightKind::Spot) {
        Vec3d direction = transformDirection(worldFromShape, vec3At(light.direction));
        normalise(direction);
        store(direction, world.direction);
    }
    capture.lights.push_back(world);
    if (chained)
        chained->lightPlaced(light);
}

void SceneRecorder::quadDrawn(const CapturedVertex (&corners)[4]) {
    CapturedShape& shape = addShape(CapturedKind::Quad);
    shape.quad.assign(corners, corners + 4);
    if (chained)
        chained->quadDrawn(corners);
}

void SceneRecorder::textureBound(int slot) {
    texture = slot;
    if (chained)
        chained->textureBound(slot);
}

void SceneRecorder::groupBegins(const char* name) {
    groups.push_back(name);
    if (chained)
        chained->groupBegins(name);
}

void SceneRecorder::groupEnds() {
    if (!groups.empty())
        groups.pop_back();
    if (chained)
        chained->groupEnds();
}

void SceneRecorder::partBegins(const char* name, PartGlow glow) {
    parts.push_back({name, glow});
    if (chained)
        chained->partBegins(name, glow);
}

void SceneRecorder::partEnds() {
    if (!parts.empty())
        parts.pop_back();
    if (chained)
        chained->partEnds();
}
