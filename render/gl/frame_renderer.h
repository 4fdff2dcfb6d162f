// One frame of the lamp scene in the current OpenGL context, through the view's
// own drawing path: the common frame setup, then the room, the lamp in the pose
// it is given and its spot light.
#pragma once

#include "lamp/lamp_pose.h"
#include "render/gl/frame_tile.h"
#include "render/sequence/frame_schedule.h"
#include "view/orbit_camera.h"

class FrameRenderer {
public:
    FrameRenderer(const OrbitCamera& camera, int width, int height);

    // Draws a width x height frame with these control values, the lamp in the
    // pose of step (see stepLampPose); the action clock is the caller's.
    void draw(const LampControlValues& controls, const LampStep& step);

    // The camera of the frames drawn from now on.
    void setCamera(const OrbitCamera& frameCamera) { camera = frameCamera; }

    // Draws tile of a larger picture of the frame (its viewport and projection),
    // as draw() does. Every tile of a new context's first picture sets the
    // context's one-time state, as the frame's draw would; lastTile: this tile's
    // state stays (the others' is popped), so the context has it from now on.
    void drawTile(const LampControlValues& controls, const LampStep& step, const FrameTile& tile,
                  bool lastTile);

    int width() const { return frameWidth; }
    int height() const { return frameHeight; }

private:
    OrbitCamera camera;
    int frameWidth;
    int frameHeight;
    bool contextIsNew = true;  // the first frame sets the context's one-time state
};
