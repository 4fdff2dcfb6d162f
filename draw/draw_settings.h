// The process-wide drawing state every primitive consults: draw mode,
// tessellation quality, the current material colours, the ray export stream and
// the scene observer. The stream and the observer belong to their owners, who
// set them for the draws they export or watch and put them back after.
#pragma once

#include "draw/draw_mode.h"

#include <cstdio>

class SceneObserver;

class DrawSettings {
public:
    // The single object, created with the initial values on first use and never destroyed.
    static DrawSettings& instance();

    FILE* rayStream = nullptr;                 // open only while a ray scene export runs
    SceneObserver* sceneObserver = nullptr;    // set only while something watches the draw
    DrawMode drawMode = DrawMode::Normal;
    RenderQuality quality = RenderQuality::Medium;
    float ambientColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // RGBA, alpha always 1
    float diffuseColour[4] = {0.5f, 0.5f, 0.5f, 1.0f};  // RGBA, alpha always 1

    // Record the colour; in Normal mode also hand it to the GL material.
    void setAmbient(float r, float g, float b);
    // Record the colour; Normal mode sets the GL material, the other modes glColor.
    void setDiffuse(float r, float g, float b);

    void setDrawMode(DrawMode mode) { drawMode = mode; }
    void setQuality(RenderQuality level) { quality = level; }

    // Sets the polygon mode and shade model of the current draw mode.
    void applyDrawMode();

private:
    DrawSettings() = default;
};

// Free-function forms used by model code.
inline void setAmbient(float r, float g, float b) { DrawSettings::instance().setAmbient(r, g, b); }
inline void setDiffuse(float r, float g, float b) { DrawSettings::instance().setDiffuse(r, g, b); }
inline void applyDrawMode() { DrawSettings::instance().applyDrawMode(); }
