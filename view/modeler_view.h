// The OpenGL view widget every model's view derives from: it owns the orbit
// camera, turns mouse drags into camera moves and prepares every frame
// (viewport, projection, viewing transform, two fixed directional lights).
#pragma once

#include "view/orbit_camera.h"

#include <FL/Fl_Gl_Window.H>

class ModelerView : public Fl_Gl_Window {
public:
    ModelerView(int x, int y, int w, int h, const char* label);
    ~ModelerView() override;

    // Frame setup; a model's view calls it first and then draws its scene.
    // Public so the file actions can draw a frame directly.
    void draw() override;
    int handle(int event) override;

    OrbitCamera* camera;  // owned, never null
};
