// One frame of the lamp scene in the current OpenGL context, through the view's
// own drawing path: the common frame setup, then the room, the pose step, the
// lamp and its spot light.
#pragma once

#include "render/frame_schedule.h"
#include "view/orbit_camera.h"

struct FrameTile;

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

    // The tile of a larger picture of the frame that the draws from now on make
    // (its viewport and projection), or null for the frame itself. A tile's draw
    // sets the new context's one-time state as the frame's draw would.
    void setTile(const FrameTile* frameTile);

    int width() const { return frameWidth; }
    int height() const { return frameHeight; }

private:
    OrbitCamera camera;
    int frameWidth;
    int frameHeight;
    bool contextIsNew = true;  // the first frame sets the context's one-time state
    const FrameTile* tile = nullptr;
};
