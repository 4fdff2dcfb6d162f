// Taking a SceneCapture of a drawn frame. The frame draws as it always does;
// while a capture runs, the primitives (through their observer), the frame
// set-up, the floor and walls and the lights report to it. To capture a frame:
//
//     beginSceneCapture();
//     ... draw one whole frame (setUpFrame, then the scene) ...
//     SceneCapture capture = endSceneCapture();
//
// A frame set-up during a capture starts the record afresh, so the capture holds
// the last frame drawn between the two calls. Another primitive observer set
// before beginSceneCapture still hears every call.
#pragma once

#include "draw/scene_capture.h"

void beginSceneCapture();
SceneCapture endSceneCapture();
bool sceneCaptureRunning();

// ---- What the drawing code reports; each does nothing while no capture runs ----

// The frame is set up: the model-view matrix holds just the viewing transform.
// aspectRatio: width / height of the frame.
void captureFrameSetUp(double aspectRatio);

// A light as the drawing gives it to OpenGL, in the current model-view frame;
// the capture keeps it in world space with a spot direction of unit length.
void captureLight(const CapturedLight& light);

// A textured quad drawn with plain OpenGL calls, its corners in the current
// model-view frame, with the current material, texture and labels.
void captureQuad(const CapturedVertex corners[4]);

// The scene's texture slot now bound and enabled, -1 when texturing is off.
// Kept whether or not a capture runs (it costs an assignment).
void setCaptureTexture(int slot);
