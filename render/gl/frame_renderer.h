// One frame of the lamp scene in the current OpenGL context, through the view's
// own drawing path: the common frame setup, then the room, the pose step, the
// lamp and its spot light.
#pragma once

#include "render/gl/frame_tile.h"
#include "render/sequence/frame_schedule.h"
#include "view/orbit_camera.h"

class FrameRenderer {
public:
    FrameRenderer(const OrbitCamera& camera, int width, int height);

    // Draws a width x height frame with these control values; advances the action
    // clock by one draw, as a redraw of the view does.
    void draw(const LampControlValues& controls);

    // Draws the frame and puts the action clock back as it was before.
    void drawKeepingClock(const LampControlValues& controls);

    // The camera of the frames drawn from now on.
    void setCamera(const OrbitCamera& frameCamera) { camera = frameCamera; }

    // Draws tile of a larger picture of the frame (its viewport and projection),
    // as draw() does. Every tile of a new context's first picture sets the
    // context's one-time state, as the frame's draw would; lastTile: this tile's
    // state stays (the others' is popped), so the context has it from now on.
    void drawTile(const LampControlValues& controls, const FrameTile& tile, bool lastTile);

    int width() const { return frameWidth; }
    int height() const { return frameHeight; }

private:
    OrbitCamera camera;
    int frameWidth;
    int frameHeight;
    bool contextIsNew = true;  // the first frame sets the context's one-time state
};
