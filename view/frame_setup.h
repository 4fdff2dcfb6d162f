// The common start of every frame, apart from any window: one-time OpenGL
// state for a new context, viewport, the 30-degree perspective, clearing, the
// camera's viewing transform and the two fixed directional lights.
#pragma once

class OrbitCamera;

// The view's perspective: the field of view's height and the clipping planes' distances.
constexpr double kViewFieldOfViewDegrees = 30.0;
constexpr double kViewNearPlane = 1.0;
constexpr double kViewFarPlane = 100.0;

// Prepares a frame of width x height pixels in the current OpenGL context.
// newContext: the context is new or was resized, so the one-time state (smooth
// shading, depth test, lighting, lights 0 and 1, normalising) is set again.
// Leaves the model-view matrix current and holding the viewing transform.
void setUpFrame(OrbitCamera& camera, int width, int height, bool newContext);

// Aspect ratio of a frame, 1 for a frame of no height.
double viewAspectRatio(int width, int height);
