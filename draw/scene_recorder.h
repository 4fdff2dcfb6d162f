// Taking a SceneCapture of a drawn frame. The frame draws as it always does;
// while a recorder records, it is the draw's scene observer, and the primitives,
// the frame set-up, the floor and walls, the lights, the textures and the labels
// report to it. To capture a frame:
//
//     SceneRecorder recorder;
//     recorder.begin();
//     ... draw one whole frame (setUpFrame, then the scene) ...
//     SceneCapture capture = recorder.end();
//
// A frame set-up while it records starts the record afresh, so the capture holds
// the last frame drawn between the two calls. An observer that DrawSettings held
// before begin still hears every notice, and is set again by end.
#pragma once

#include "common/vector_math.h"
#include "draw/scene_capture.h"
#include "draw/scene_observer.h"

#include <vector>

class SceneRecorder : public SceneObserver {
public:
    SceneRecorder() = default;
    // Ends a record still running, so DrawSettings never keeps a dead observer.
    ~SceneRecorder() override;
    SceneRecorder(const SceneRecorder&) = delete;
    SceneRecorder& operator=(const SceneRecorder&) = delete;

    // Starts a record, with the current model-view matrix as the viewing
    // transform until a frame set-up gives one. Does nothing while recording.
    void begin();
    // Stops recording and gives the record; an empty one when none was running.
    SceneCapture end();
    bool recording() const { return running; }

    void primitiveBegins(const PrimitiveCall& call) override;
    void primitiveEnds(const PrimitiveCall& call) override;
    void frameSetUp(double aspectRatio) override;
    // Kept in world space with a spot direction of unit length.
    void lightPlaced(const CapturedLight& light) override;
    void quadDrawn(const CapturedVertex (&corners)[4]) override;
    void textureBound(int slot) override;
    void groupBegins(const char* name) override;
    void groupEnds() override;
    void partBegins(const char* name, PartGlow glow) override;
    void partEnds() override;

private:
    struct PartLabel {
        const char* name;
        PartGlow glow;
    };

    // A new shape with the current labels, material, texture and model matrix.
    CapturedShape& addShape(CapturedKind kind);
    // The current model-view matrix without the viewing transform.
    Mat4d currentWorldFromShape() const;

    bool running = false;
    SceneCapture capture;
    Mat4d worldFromView = Mat4d::identity();
    int texture = -1;
    int nesting = 0;  // shapes drawn inside a primitive belong to it
    std::vector<const char*> groups;  // the labels in force, innermost last
    std::vector<PartLabel> parts;
    SceneObserver* chained = nullptr;  // the observer set before the record
};
