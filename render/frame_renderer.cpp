// The offscreen frame: the same two calls as the lamp view's draw.
#include "render/frame_renderer.h"

#include "lamp/lamp_pose.h"
#include "lamp/lamp_scene.h"
#include "render/antialiased_picture.h"
#include "view/frame_setup.h"

FrameRenderer::FrameRenderer(const OrbitCamera& startCamera, int width, int height)
    : camera(startCamera), frameWidth(width), frameHeight(height) {}

void FrameRenderer::draw(const LampControlValues& controls) {
    setUpFrame(camera, frameWidth, frameHeight, contextIsNew);
    if (tile)
        aimAtTile(*tile);
    else
        contextIsNew = false;
    drawLampScene(controls.data());
}

void FrameRenderer::drawKeepingClock(const LampControlValues& controls) {
    const LampAnimationState saved = lampAnimationState();
    draw(controls);
    lampAnimationState() = saved;
}

void FrameRenderer::setTile(const FrameTile* frameTile) {
    // Once the tiles are drawn the context has its one-time state.
    if (tile && !frameTile)
        contextIsNew = false;
    tile = frameTile;
}
